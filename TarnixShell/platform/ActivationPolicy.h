#pragma once

// Whether the application shows up like an ordinary one (task bar, app switching) or lives in
// the status area only.
class ActivationPolicy {
public:
    enum class Policy { regular = 0, accessory = 1 };

    virtual ~ActivationPolicy() = default;
    virtual Policy current() const = 0;
    virtual void set(Policy policy) = 0;
};

// On Linux a tray application has a task-bar entry exactly while one of its windows is
// shown, so the policy is bookkeeping: regular while a presented window is open.
class LinuxActivationPolicy final : public ActivationPolicy {
public:
    Policy current() const override { return m_policy; }
    void set(Policy policy) override { m_policy = policy; }

private:
    Policy m_policy = Policy::regular;
};
