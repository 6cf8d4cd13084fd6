/*
 * Checks that the application stays under the regular activation policy while at least one
 * presented window is open and returns to accessory when the last is gone. Windows go in through
 * WindowActivation::present(), and the outcome is read from a CountingPolicy that stands in for
 * the platform. Closing is awaited, because the release may come only after events have run, while
 * destroying a window must take effect at once.
 */
#include "ui/WindowActivation.h"

#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QDialog>
#include <QTest>
#include <QWidget>

using Policy = ActivationPolicy::Policy;

namespace {

// Counts each set() call, even one that repeats the current value, so a needless switch is
// noticed.
class CountingPolicy final : public ActivationPolicy {
public:
    Policy current() const override { return policy; }
    void set(Policy value) override {
        policy = value;
        ++sets;
    }
    Policy policy = Policy::accessory;
    int sets = 0;
};

// A window that may refuse to close.
class Window final : public QWidget {
public:
    // Read at each close attempt, so a test can have one close refused and the next one accepted.
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

} // namespace

TEST(WindowActivation, RegularWhileAnyPresentedWindowIsOpen) {
    TempHome home;
    CountingPolicy policy;
    WindowActivation activation(policy);
    Window main;
    Window wizard;

    activation.present(&wizard);
    EXPECT_EQ(policy.policy, Policy::regular);
    EXPECT_TRUE(wizard.isVisible());
    activation.present(&main);
    // Presenting an open window again must neither register it twice nor set the policy again,
    // hence one set and two open windows.
    activation.present(&main);
    EXPECT_EQ(policy.sets, 1) << "already regular";
    EXPECT_EQ(activation.openCount(), 2);

    main.close();
    ASSERT_TRUE(waitUntil([&] { return !activation.isOpen(&main); }));
    EXPECT_EQ(policy.policy, Policy::regular) << "the wizard is still open";

    // Neither call is a close, so the window stays registered although it is off the screen.
    // Events are run first so that a delayed check would have had its turn.
    wizard.hide();
    wizard.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(activation.isOpen(&wizard)) << "hiding or minimising is not closing";
    EXPECT_EQ(policy.policy, Policy::regular);

    wizard.close();
    ASSERT_TRUE(waitUntil([&] { return activation.openCount() == 0; }));
    EXPECT_EQ(policy.policy, Policy::accessory);

    // A closed window presented again is registered anew; one close removes it.
    activation.present(&main);
    EXPECT_EQ(policy.policy, Policy::regular);
    main.close();
    ASSERT_TRUE(waitUntil([&] { return policy.policy == Policy::accessory; }));
}

TEST(WindowActivation, RefusedCloseAndDestroyedWindows) {
    TempHome home;
    CountingPolicy policy;
    WindowActivation activation(policy);
    Window stubborn;
    stubborn.refuse = true;
    auto* doomed = new Window;
    activation.present(&stubborn);
    activation.present(doomed);

    stubborn.close();
    // Deleted without being closed, right after the refused close. The count is read before any
    // event runs, so removal cannot depend on the event loop.
    delete doomed;
    EXPECT_EQ(activation.openCount(), 1) << "a destroyed window is gone at once";
    QCoreApplication::processEvents();
    EXPECT_TRUE(activation.isOpen(&stubborn)) << "it refused to close";
    EXPECT_EQ(policy.policy, Policy::regular);

    stubborn.refuse = false;
    stubborn.close();
    ASSERT_TRUE(waitUntil([&] { return policy.policy == Policy::accessory; }));
}

TEST(WindowActivation, ADialogClosedWithEscapeOrDoneIsReleased) {
    TempHome home;
    CountingPolicy policy;
    WindowActivation activation(policy);
    QDialog wizard;
    QDialog other;

    activation.present(&wizard);
    activation.present(&other);
    // Escape makes a QDialog reject itself, and accept() and reject() both end in done(). The
    // dialogs are thus released without a call to close() from the test.
    QTest::keyClick(&wizard, Qt::Key_Escape);
    ASSERT_FALSE(wizard.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !activation.isOpen(&wizard); }));
    EXPECT_EQ(policy.policy, Policy::regular) << "the other dialog is still open";

    other.accept();
    ASSERT_TRUE(waitUntil([&] { return policy.policy == Policy::accessory; }));

    // Presented again, it is watched anew, once.
    activation.present(&wizard);
    wizard.reject();
    ASSERT_TRUE(waitUntil([&] { return activation.openCount() == 0; }));
    EXPECT_EQ(policy.policy, Policy::accessory);
}
