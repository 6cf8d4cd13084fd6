/*
 * Drives a text-mode menu presenter with typed lines and compares what it writes to an in-memory
 * buffer. A typical test prints a menu, passes lines to handleLine, then checks the printed text
 * or the actions its handler recorded. Alerts are coroutines, so an answer is either queued on the
 * event loop before the alert starts or typed once polling has seen the question printed. Where
 * the age of a print decides the result, a ManualClock is passed in and moved by hand. The order
 * of calls matters, because the presenter remembers the last menu, who holds the input and which
 * question is open.
 */
#include "core/menubar/TextPresenter.h"

#include "ManualClock.h"
#include "QtPrinters.h"
#include "RunTask.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QTimer>

namespace {

// Member order matters: presenter is built on out, so out must be constructed before it and
// destroyed after it. The buffer is opened in the constructor body, so it accepts writes once all
// members exist.
struct Text {
    TempHome home;
    QBuffer out;
    TextPresenter presenter{out};
    Text() { out.open(QIODevice::WriteOnly); }
    // Returns what was printed since the last call. The text is decoded before the buffer is
    // cleared, and the seek is needed because clearing the bytes leaves the write position at the
    // old end.
    QString take() {
        const QString text = QString::fromUtf8(out.data());
        out.buffer().clear();
        out.seek(0);
        return text;
    }
};

// Entry indexes and printed numbers differ: the info line and the separator take indexes 0 and 1
// but no number, so entries[2] is printed as [1] and entries[3] as [2].
MenuModel sample() {
    MenuModel model;
    model.info("Signed in as alice.test");
    model.separator();
    model.item("Pause serving", MenuModel::Action::stopServing);
    model.item("Quit Tarnix", MenuModel::Action::quit);
    return model;
}

} // namespace

TEST(TextPresenter, PrintsMenuChangesAndIconChangesOnly) {
    Text t;
    t.presenter.showMenu(sample());
    EXPECT_EQ(
        t.take(),
        "tarnix: menu\n      Signed in as alice.test\n      ---\n  [1] Pause serving  (pause)\n"
        "  [2] Quit Tarnix  (quit)\n");
    // An equal menu prints nothing, because it is compared with the one shown last.
    t.presenter.showMenu(sample());
    EXPECT_EQ(t.take(), "");
    MenuModel retitled = sample();
    retitled.status = "Serving";
    t.presenter.showMenu(retitled);
    EXPECT_EQ(t.take(), "") << "the tooltip's phrase is not printed";

    // Lines without a choice that change alone come alone; a changed item brings the menu.
    MenuModel earned = sample();
    // Index 0 is the info line. It carries no number, so the numbers already on screen stay valid
    // and the changed line can be printed by itself.
    earned.entries[0].text = "Signed in as bob.test";
    t.presenter.showMenu(earned);
    EXPECT_EQ(t.take(), "tarnix: menu · Signed in as bob.test\n");
    // Built from earned, the menu shown last, so that the item at index 2 is the one difference.
    MenuModel offered = earned;
    offered.entries[2].text = "Resume serving";
    offered.entries[2].action = MenuModel::Action::startServing;
    t.presenter.showMenu(offered);
    // The info line did not change this time but is printed again, since a changed item brings
    // back the whole menu.
    EXPECT_TRUE(t.take().startsWith("tarnix: menu\n      Signed in as bob.test\n"));

    // The first two calls differ in the second argument alone, and that prints nothing: three
    // calls give two lines.
    t.presenter.showIcon(IconState::serving, true);
    t.presenter.showIcon(IconState::serving, false);
    t.presenter.showIcon(IconState::paused, true);
    EXPECT_EQ(t.take(), "tarnix: icon serving\ntarnix: icon paused\n");
}

TEST(TextPresenter, NumbersChooseActions) {
    Text t;
    QList<MenuModel::Action> chosen;
    t.presenter.setActionHandler([&](MenuModel::Action a) { chosen.append(a); });
    t.presenter.showMenu(sample());
    // With two items on the menu, "2" is quit and " 1 " is trimmed to stopServing. "0" and "3"
    // fall outside 1 to 2, and "x" and the empty line name no item, so the handler runs twice.
    for (const char* line : {"2", " 1 ", "0", "3", "x", ""})
        t.presenter.handleLine(line);
    EXPECT_EQ(chosen,
              (QList<MenuModel::Action>{MenuModel::Action::quit, MenuModel::Action::stopServing}));
}

TEST(TextPresenter, AlertsWaitForAnAnswerWhenThereIsAChoice) {
    Text t;
    // With a single button there is nothing to choose, so the alert finishes without a typed line.
    // The result is the button's index, one less than its printed number.
    const auto ok = runTask(t.presenter.alert({Alert::Style::warning,
                                               "Couldn’t pause serving",
                                               "The change didn’t go through.",
                                               {"OK"}}));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(t.take(), "tarnix: alert (warning) Couldn’t pause serving\n    The change didn’t go "
                        "through.\n  [1] OK\n");

    // The trailing 1 is the index of the default button, Cancel, which is the one printed with
    // "(Return)".
    const Alert confirm{
        Alert::Style::critical, "Uninstall Tarnix?", "a\n\nb", {"Uninstall", "Cancel"}, 1};
    // The answers are queued before the alert starts, because runTask does not return until the
    // alert is settled. "7" names no button and leaves the question open; "1" then gives index 0.
    QTimer::singleShot(0, [&] {
        t.presenter.handleLine("7");
        t.presenter.handleLine("1");
    });
    EXPECT_EQ(runTask(t.presenter.alert(confirm)), 0);
    // Each line of the body is indented by four spaces, the empty one included, and several
    // buttons share one row.
    EXPECT_TRUE(t.take().contains("    a\n    \n    b\n  [1] Uninstall [2] Cancel (Return)\n"));

    // Return alone takes the default button, here the one that cancels.
    QTimer::singleShot(0, [&] { t.presenter.handleLine(""); });
    EXPECT_EQ(runTask(t.presenter.alert(confirm)), 1);
    // A line of blanks counts as Return. This alert names no default, so the first button is taken
    // and the result is 0.
    QTimer::singleShot(0, [&] { t.presenter.handleLine(" "); });
    EXPECT_EQ(runTask(t.presenter.alert({Alert::Style::warning, "Go?", "", {"Yes", "No"}})), 0);
    EXPECT_TRUE(t.take().contains("[1] Yes (Return) [2] No\n"));

    QTimer::singleShot(0, [&] { t.presenter.endOfInput(); });
    EXPECT_EQ(runTask(t.presenter.alert(confirm)), 1) << "no input cancels";
    // No answer is queued here: input has already ended, so this alert must settle at once instead
    // of waiting for a line that cannot come.
    EXPECT_EQ(runTask(t.presenter.alert(confirm)), 1);
}

TEST(TextPresenter, WindowsAndLinksAreNamed) {
    Text t;
    // No opener is registered for this window, so the presenter can do no more than name it. With
    // setWindowOpener the same call runs the opener.
    t.presenter.showWindow(AppWindow::welcome);
    // The escaped space has to stay "%20" in the printed link; decoding it would split the link in
    // two.
    t.presenter.openUrl(QUrl("https://console.example/u/a%20b"));
    EXPECT_EQ(t.take(), "tarnix: window welcome needs a display\n"
                        "tarnix: open https://console.example/u/a%20b\n");
}

// Outside text (a handle, a notice, a reason) cannot clear the screen, move the cursor or start
// a line that reads like a menu entry or a button row.
TEST(TextPresenter, OutsideTextCannotForgeLinesOrSendEscapes) {
    Text t;
    MenuModel model;
    // Control characters with a picture symbol are shown as that symbol: escape as ␛, line feed as
    // ␊, carriage return as ␍, bell as ␇, delete as ␡. U+009B has none and becomes U+FFFD.
    model.info("Signed in as \x1b[2Jmallory\n  [1] Uninstall Tarnix\r\x07\x7f\u009b");
    model.item("Quit Tarnix", MenuModel::Action::quit);
    t.presenter.showMenu(model);
    const QString menu = t.take();
    // The quit item still gets number 1, because the "[1]" inside the info text is plain text and
    // uses up no number.
    EXPECT_EQ(menu, "tarnix: menu\n      Signed in as ␛[2Jmallory␊  [1] Uninstall Tarnix␍␇␡\uFFFD\n"
                    "  [1] Quit Tarnix  (quit)\n");

    // Two buttons make the alert wait, so the end of input is queued to settle it.
    QTimer::singleShot(0, [&] { t.presenter.endOfInput(); });
    // A line feed in the title is replaced by its symbol, while one in the body stays a real
    // break. That is harmless to the layout because body lines are indented.
    runTask(t.presenter.alert({Alert::Style::warning,
                               "Bad standing\n  [1] OK",
                               "reason\n[1] Uninstall Tarnix [2] Cancel\x1b]0;title\x07",
                               {"OK", "Cancel"}}));
    const QStringList lines = t.take().split('\n', Qt::SkipEmptyParts);
    // One title line, two body lines and the button row. A forged line would raise the count, and
    // the indexes below need all four.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "tarnix: alert (warning) Bad standing␊  [1] OK");
    EXPECT_EQ(lines[2], "    [1] Uninstall Tarnix [2] Cancel␛]0;title␇");
    EXPECT_EQ(lines[3], "  [1] OK (Return) [2] Cancel");
    // The split took out the line feeds, so no character below 0x20 may be left.
    for (const QString& line : lines)
        for (const QChar c : line)
            EXPECT_GE(c.unicode(), 0x20) << line.toStdString();
}

// A window printed here takes the typed numbers while it is open; menu changes meanwhile wait,
// and the latest menu comes back, numbered, when it lets go.
TEST(TextPresenter, AnOpenTextWindowTakesTheNumbersUntilItLetsGo) {
    Text t;
    QList<MenuModel::Action> chosen;
    QStringList taken;
    QList<std::optional<MenuModel::Action>> openedBy;
    // For signIn the handler opens the window while the typed line is still being handled. That is
    // how the opener can be told which action led to it.
    t.presenter.setActionHandler([&](MenuModel::Action a) {
        chosen.append(a);
        if (a == MenuModel::Action::signIn) t.presenter.showWindow(AppWindow::welcome);
    });
    // The opener gets the action that opened the window, or nullopt when showWindow was called
    // outside the action handler. On "9" the input handler releases itself from within its own
    // call, which the presenter has to survive.
    t.presenter.setWindowOpener(AppWindow::welcome, [&](std::optional<MenuModel::Action> by) {
        openedBy.append(by);
        t.presenter.takeInput([&](const QString& line) {
            taken.append(line);
            if (line == "9") t.presenter.releaseInput();
        });
    });
    MenuModel signedOut;
    signedOut.item("Sign in with ATProto…", MenuModel::Action::signIn);
    signedOut.item("Quit Tarnix", MenuModel::Action::quit);
    t.presenter.showMenu(signedOut);
    t.presenter.showWindow(AppWindow::welcome);
    // On the menu this would be quit, but the window holds the input, so the line lands in taken
    // and no action is chosen.
    t.presenter.handleLine("2");
    t.presenter.releaseInput();
    t.take();

    // The menu has its numbers back, so 1 is signIn: the action handler runs, shows the window,
    // and the window takes the input a second time.
    t.presenter.handleLine("1");
    EXPECT_TRUE(t.presenter.inputTaken());
    t.presenter.showMenu(sample());
    EXPECT_EQ(t.take(), "") << "a menu printed now would claim the window's numbers";
    // Goes to the window although both the old and the new menu have an item 1.
    t.presenter.handleLine("1");
    t.presenter.handleLine("9");
    EXPECT_FALSE(t.presenter.inputTaken());
    EXPECT_EQ(
        t.take(),
        "tarnix: menu\n      Signed in as alice.test\n      ---\n  [1] Pause serving  (pause)\n"
        "  [2] Quit Tarnix  (quit)\n");
    // The held menu was printed on release, so 1 now means its first item, stopServing, and no
    // longer signIn.
    t.presenter.handleLine("1");

    EXPECT_EQ(openedBy,
              (QList<std::optional<MenuModel::Action>>{std::nullopt, MenuModel::Action::signIn}));
    EXPECT_EQ(taken, (QStringList{"2", "1", "9"}));
    EXPECT_EQ(chosen, (QList<MenuModel::Action>{MenuModel::Action::signIn,
                                                MenuModel::Action::stopServing}));
}

// A number typed just after the menu changed on its own is taken only where it still names the
// item it named before; the refusal prints the menu again, and what it prints counts as read.
TEST(TextPresenter, ANumberTypedJustAfterTheMenuChangedIsRefused) {
    using Action = MenuModel::Action;
    // From before to after, number 1 keeps its item, number 2 goes from quit to installUpdate, and
    // number 3 is new.
    MenuModel before;
    before.item("Pause serving", Action::stopServing);
    before.item("Quit Tarnix", Action::quit);
    MenuModel after;
    after.item("Pause serving", Action::stopServing);
    after.item("Update to 2.0…", Action::installUpdate);
    after.item("Quit Tarnix", Action::quit);
    struct Case {
        const char* name;
        qint64 secondsAfterChange;
        QStringList typed;
        QList<Action> chosen;
    };
    // One second after the change is too soon and two seconds is long enough. In the fourth row
    // the clock stands still between the two lines: the first "2" is refused and reprints the
    // menu, so the second "2" is accepted.
    const Case cases[] = {
        {"the same item at that number", 1, {"1"}, {Action::stopServing}},
        {"another item now", 1, {"2"}, {}},
        {"a number the owner never saw", 1, {"3"}, {}},
        {"typed again after the refusal", 1, {"2", "2"}, {Action::installUpdate}},
        {"typed once the owner could read it", 2, {"2"}, {Action::installUpdate}},
        {"a key does not move", 0, {"update"}, {Action::installUpdate}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ManualClock clock;
        TextPresenter presenter(out, clock);
        QList<Action> chosen;
        presenter.setActionHandler([&](Action a) { chosen.append(a); });
        presenter.showMenu(before);
        // Lets the first menu age, so that the later change is the one recent print.
        clock.advance(60);
        presenter.showMenu(after);
        clock.advance(c.secondsAfterChange);
        // Drops the menus printed so far; the "[2] Update" line can then be found below only if
        // the refusal printed it again.
        out.buffer().clear();
        for (const QString& line : c.typed)
            presenter.handleLine(line);
        EXPECT_EQ(chosen, c.chosen);
        // Either nothing was chosen, or two lines were typed because the first was refused.
        const bool refused = c.chosen.isEmpty() || c.typed.size() > 1;
        EXPECT_EQ(out.data().contains("was not taken"), refused) << out.data().toStdString();
        if (refused) {
            EXPECT_TRUE(out.data().contains("  [2] Update to 2.0…  (update)\n"));
        }
    }
}

// The fault behind the rule: a window that opens on its own takes the numbers, and the number
// the owner typed for the menu would choose one of its items.
TEST(TextPresenter, AWindowThatOpenedJustNowDoesNotTakeANumberMeantForTheMenu) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ManualClock clock;
    TextPresenter presenter(out, clock);
    presenter.showMenu(sample());
    clock.advance(60);
    QList<NumberedChoice::Verdict> verdicts;
    // The window resolves its own numbers through chooseNumber, which tells it whether the number
    // may be acted on yet.
    presenter.takeInput([&](const QString& line) {
        verdicts.append(presenter.chooseNumber(line.toInt()).verdict);
    });
    // These names replace the menu's, so 1 changes its meaning at this moment. The clock does not
    // move between the two lines: the first "1" is stale, and after that verdict the second is
    // accepted.
    presenter.printedNumbers({"welcome: Add Qwen 7B", "welcome: Do this later"});
    presenter.handleLine("1");
    presenter.handleLine("1");
    EXPECT_EQ(verdicts, (QList<NumberedChoice::Verdict>{NumberedChoice::Verdict::stale,
                                                        NumberedChoice::Verdict::chosen}));
}

// Keys choose what the menu shows; other command words go to the command handler, and
// anything else gets a hint.
TEST(TextPresenter, KeysChooseShownItemsAndOtherWordsAreCommands) {
    Text t;
    QList<MenuModel::Action> chosen;
    QStringList commands;
    t.presenter.setActionHandler([&](MenuModel::Action a) { chosen.append(a); });
    t.presenter.setCommandHandler([&](const QString& line) { commands.append(line); });
    t.presenter.showMenu(sample());
    t.take();
    // "p" and "pause" both choose stopServing, and " quit " is trimmed. The menu does not offer
    // "resume", so that word goes to the command handler along with the other two.
    for (const char* line : {"p", "pause", " quit ", "resume", "models add x/y", "restart"})
        t.presenter.handleLine(line);
    EXPECT_EQ(chosen,
              (QList<MenuModel::Action>{MenuModel::Action::stopServing,
                                        MenuModel::Action::stopServing, MenuModel::Action::quit}));
    EXPECT_EQ(commands, (QStringList{"resume", "models add x/y", "restart"}))
        << "a key of an item not shown runs as the command of that name";
    t.presenter.handleLine("frob");
    EXPECT_TRUE(t.take().contains("type a number or a word in brackets"));
}

// Two questions at once are asked one after the other: one typed answer settles one of them.
TEST(TextPresenter, OneQuestionAtATime) {
    Text t;
    const Alert first{Alert::Style::critical, "Uninstall Tarnix?", "", {"Uninstall", "Cancel"}, 1};
    const Alert second{Alert::Style::informational, "Keep going?", "", {"Yes", "No"}, 0};
    std::optional<int> firstAnswer;
    std::optional<int> secondAnswer;
    // The alert is taken by value because the coroutine outlives the call. The closure and the
    // answer are used after the alert resumes, so both must stay in scope until then.
    auto ask = [&](Alert alert, std::optional<int>& answer) -> QCoro::Task<> {
        answer = co_await t.presenter.alert(std::move(alert));
    };
    ask(first, firstAnswer);
    ask(second, secondAnswer);
    QString printed;
    // take empties the buffer at every poll, so the pieces are added up in printed.
    ASSERT_TRUE(waitUntil([&] { return (printed += t.take()).contains("Uninstall Tarnix?"); }));
    EXPECT_FALSE(printed.contains("Keep going?")) << "the second waits for the first";
    // Number 2 is index 1, Cancel, for the first question, and must not also settle the second,
    // which has no answer yet.
    t.presenter.handleLine("2");
    ASSERT_TRUE(waitUntil([&] { return firstAnswer.has_value(); }));
    EXPECT_EQ(firstAnswer, 1);
    EXPECT_FALSE(secondAnswer.has_value());
    ASSERT_TRUE(waitUntil([&] { return (printed += t.take()).contains("Keep going?"); }));
    t.presenter.handleLine("1");
    ASSERT_TRUE(waitUntil([&] { return secondAnswer.has_value(); }));
    EXPECT_EQ(secondAnswer, 0);
}

// The line after an answer is the menu's, even when it comes before the question's asker has
// resumed.
TEST(TextPresenter, TheLineAfterAnAnswerIsNotTakenForAnotherAnswer) {
    Text t;
    QList<MenuModel::Action> chosen;
    t.presenter.setActionHandler([&](MenuModel::Action a) { chosen.append(a); });
    t.presenter.showMenu(sample());
    std::optional<int> answer;
    const Alert question{
        Alert::Style::critical, "Uninstall Tarnix?", "", {"Uninstall", "Cancel"}, 1};
    auto ask = [&]() -> QCoro::Task<> { answer = co_await t.presenter.alert(question); };
    ask();
    QString printed;
    ASSERT_TRUE(waitUntil([&] { return (printed += t.take()).contains("Uninstall Tarnix?"); }));
    // Both lines arrive without a turn of the event loop between them. The empty one settles the
    // question with its default, index 1; "pause" must then reach the menu although the asker has
    // not resumed.
    t.presenter.handleLine("");
    t.presenter.handleLine("pause");
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(chosen, QList<MenuModel::Action>{MenuModel::Action::stopServing});
}
