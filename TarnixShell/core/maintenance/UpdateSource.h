#pragma once

#include <optional>
#include <QCoroTask>
#include <QObject>
#include <QString>

// What the updater tells the menu: the result of the last check or the state of a running
// update. `text` is the version for available/required/updating and the message for failed.
struct UpdateStatus {
    enum class Kind { available, required, updating, failed, upToDate };
    Kind kind = Kind::upToDate;
    QString text;

    friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

// How a check ended: the console's policy was read (the status says what it means), the
// console could not be asked or gave no policy, or the check stood aside for an update
// already under way.
enum class UpdateCheck { answered, unanswered, skipped };

// The updater as the menu and the launch handler see it. Observable: each signal follows
// every assignment of its field, equal or not.
class UpdateSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual UpdateStatus status() const = 0;
    virtual std::optional<QString> notice() const = 0;
    virtual QCoro::Task<UpdateCheck> check(bool autoApplyRequired) = 0;
    virtual QCoro::Task<> apply() = 0;

signals:
    void statusChanged();
    void noticeChanged();
};
