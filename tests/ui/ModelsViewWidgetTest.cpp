/*
 * Drives ModelsViewWidget through a real ModelManager and ModelsView, with a shell script in a
 * temporary home playing the agent, and checks the texts, colours and enabled state the widget
 * ends up with. Each test makes the home first, then manager, view and widget, each built on the
 * one before and destroyed in the reverse order. The script path and the memory query are global
 * to the process, so they have to be undone before the next test. Where the script answers later,
 * a test waits on the manager's state and then runs the event loop before it reads the widget.
 */
#include "ui/ModelsViewWidget.h"

#include "core/account/AppState.h"
#include "core/windows/ModelsView.h"
#include "RunTask.h"
#include "TempHome.h"
#include "ui/FormStyle.h"
#include "ui/StatusTabWidget.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// The catalog test compares this with the catalog's ids character by character, so its spelling
// has to match the entry for the disabled case to be exercised at all.
const QString qwen = QStringLiteral("mlx-community/Qwen2.5-7B-Instruct-4bit");

// A stand-in agent whose `agent models list` prints the given output and exits with the status.
struct AgentHome : TempHome {
    // The output lies in a file that the script prints, so an answer with quotes, markup or
    // several lines needs no shell escaping. A test can also change the next answer by rewriting
    // list.out and leaving the script alone.
    AgentHome(const QByteArray& listOutput, int status = 0) {
        write(QStringLiteral("list.out"), listOutput);
        qputenv("TARNIX_PROVIDER_BIN",
                QFile::encodeName(
                    script(QStringLiteral("bin/tarnix"),
                           "cat \"$HOME/list.out\"\nexit " + QByteArray::number(status) + "\n")));
        // Pins the memory to 16 × 2^30 = 17,179,869,184 bytes, so that what fits does not depend
        // on the machine running the tests. The ULL matters: the same shift in a 32-bit int would
        // overflow.
        ModelManager::setMemoryQuery([] { return std::optional<quint64>(16ULL << 30); });
    }
    // Runs before the TempHome part is destroyed, so the variable is gone before the script it
    // names. In the tests the home is declared first and therefore outlives the manager and the
    // widgets.
    ~AgentHome() {
        qunsetenv("TARNIX_PROVIDER_BIN");
        ModelManager::setMemoryQuery({});
    }
};

// Every line the label shows fits its width.
void expectFits(const QLabel* label, int maxLines) {
    // Counts only the line breaks in the text itself. A line that relied on word wrap would be
    // measured as one long line and fail the width check; an empty text counts as one line of
    // width 0.
    const QStringList lines = label->text().split(u'\n');
    EXPECT_LE(lines.size(), maxLines) << label->text().toStdString();
    for (const QString& line : lines)
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
            << line.toStdString();
}

} // namespace

TEST(ModelsViewWidget, ShowsTheEmptyStateAndKeepsTheCustomAddDisabledForBlanks) {
    TempHome home;
    ModelManager::setMemoryQuery([] { return std::optional<quint64>(16ULL << 30); });
    ModelManager manager;
    ModelsView view(manager, {});
    ModelsViewWidget widget(view);
    widget.resize(540, 1400);

    // The widget is never shown in this test, so isVisible() would be false throughout; the labels
    // are recognised by their text alone.
    QStringList texts;
    for (const auto* label : widget.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(ModelsView::noModelsText()));
    EXPECT_TRUE(texts.contains(ModelsView::scheduleEmptyText()));
    EXPECT_TRUE(texts.contains(QStringLiteral("recommended")));

    auto* field = widget.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), ModelsView::customPlaceholder());
    // The search starts at the field's own parent, because the catalog rows elsewhere in the
    // widget have add buttons too.
    QPushButton* add = nullptr;
    for (auto* button : field->parentWidget()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Add")) add = button;
    ASSERT_NE(add, nullptr);
    // The keystrokes add up: after two blanks the button must stay off, and the id typed next
    // lands behind them. The view keeps the leading blanks as typed, so blanks count as nothing
    // only for the enabled state.
    QTest::keyClicks(field, QStringLiteral("  "));
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClicks(field, QStringLiteral("mlx-community/x"));
    EXPECT_EQ(view.customNSID(), QStringLiteral("  mlx-community/x"));
    EXPECT_TRUE(add->isEnabled());

    // save() does not create folders, so the folder comes first. The path is relative to the
    // working directory, and the picture is for looking at: no check depends on it.
    QDir().mkpath(QStringLiteral("screenshots"));
    widget.grab().save(QStringLiteral("screenshots/models-tab.png"));
    ModelManager::setMemoryQuery({});
}

// pip prints for minutes; each line must not close the owner's open hour picker or move focus.
TEST(ModelsViewWidget, ProgressUpdatesInPlaceAndLeavesAnOpenPickerAndFocusAlone) {
    AgentHome home(qwen.toUtf8() + "\n");
    // The 9 to 17 window gives the model a schedule row with hour pickers; its start hour is the
    // "9:00 AM" expected in the first one.
    ModelManager::saveSchedules({{qwen, ModelManager::Window{9, 17}}});
    ModelManager manager;
    // No such script is ever written. The test sets the bootstrapper's states by hand, so no setup
    // has to run.
    VenvBootstrapper venv(home.file(QStringLiteral("no-script.sh")));
    ModelsView view(manager, {}, &venv);
    ModelsViewWidget widget(view);
    widget.resize(540, 1400);
    widget.show();
    // Qt gives keyboard focus only inside the active window. Without this, focusWidget() could be
    // null before and after, and the comparison would prove nothing.
    QApplication::setActiveWindow(&widget);
    ASSERT_TRUE(waitUntil([&] { return manager.models() == QStringList{qwen}; }));
    QCoreApplication::processEvents();

    // A QPointer turns null when its object is destroyed, so a rebuilt row shows up as a failed
    // check further down instead of a dangling pointer.
    QPointer<QComboBox> from = widget.findChild<QComboBox*>();
    ASSERT_TRUE(from);
    ASSERT_TRUE(from->isVisible());
    EXPECT_EQ(from->currentText(), QStringLiteral("9:00 AM"));
    from->setFocus();
    from->showPopup();
    ASSERT_TRUE(from->view()->isVisible());
    // Read after the popup opens, since opening it can hand the focus to the popup's list.
    // Whatever holds the focus now must still hold it after the updates.
    QWidget* const focused = QApplication::focusWidget();

    // The first update brings the progress line up, the second only changes its text. That text
    // has 12 + 400 + 12 = 424 characters, far too many for one line of a 540 pixel wide widget.
    venv.setState(VenvBootstrapper::State::running(QStringLiteral("Collecting mlx")));
    venv.setState(VenvBootstrapper::State::running(
        QStringLiteral("Downloading ") + QString(400, u'x') + QStringLiteral(".whl (28 MB)")));
    // processEvents() alone does not deliver deferred deletions here. Sending them explicitly
    // makes sure that a picker dropped with deleteLater() is really gone before the pointer is
    // tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    ASSERT_TRUE(from) << "the picker was rebuilt";
    EXPECT_TRUE(from->view()->isVisible()) << "the open picker closed";
    EXPECT_EQ(QApplication::focusWidget(), focused) << "focus moved";
    auto* progress = widget.findChild<QLabel*>(QStringLiteral("runtimeProgress"));
    ASSERT_TRUE(progress);
    // Start and end must both survive while the label holds fewer characters than its tooltip,
    // which together mean that the cut fell in the middle.
    EXPECT_TRUE(progress->text().startsWith(QStringLiteral("Setting up the Python runtime")));
    EXPECT_TRUE(progress->text().endsWith(QStringLiteral(".whl (28 MB)")));
    EXPECT_LT(progress->text().size(), progress->toolTip().size()) << "shortened in the middle";
    expectFits(progress, 1);
    from->hidePopup();
}

// An error page from a proxy, a long id, a long failure: shown as written and cut to their room.
TEST(ModelsViewWidget, OutsideTextsArePlainAndCutToTheirLines) {
    // 14 + 300 + 14 = 328 characters, with a recognisable start and end on either side of the part
    // that may be cut.
    const QString longId =
        QStringLiteral("mlx-community/") + QString(300, u'q') + QStringLiteral("-Instruct-4bit");
    // replace(7, 1, " ") swaps the eighth letter for a space, which leaves a word of 7 letters
    // followed by one of 2992. The second offers no place to wrap, so only cutting can make it
    // fit.
    const QByteArray page = "<html><body><h1>502 Bad Gateway</h1><p>" +
                            QByteArray(3000, 'w').replace(7, 1, " ") +
                            " upstream said no</p></body></html>";
    AgentHome home(page, 1);
    ModelManager manager;
    VenvBootstrapper venv(home.file(QStringLiteral("no-script.sh")));
    ModelsView view(manager, {}, &venv);
    ModelsViewWidget widget(view);
    widget.resize(540, 1400);
    widget.show();
    ASSERT_TRUE(waitUntil([&] { return manager.error().has_value(); }));
    QCoreApplication::processEvents();

    auto* error = widget.findChild<QLabel*>(QStringLiteral("modelsError"));
    ASSERT_TRUE(error);
    // A QLabel left on its automatic format would take a text that begins with tags for rich text
    // and render it, hiding the markup from the owner.
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("<html><body><h1>502 Bad Gateway")));
    EXPECT_TRUE(error->text().endsWith(QStringLiteral("\u2026")));
    expectFits(error, ModelsViewWidget::errorLines);

    // The same demand on the runtime's failure text: the tags stay visible, and an unbroken run of
    // 2000 letters must still fit the allowed lines.
    venv.setState(VenvBootstrapper::State::failed(QStringLiteral("<b>pip</b> failed: ") +
                                                  QString(2000, u'e')));
    QCoreApplication::processEvents();
    auto* failure = widget.findChild<QLabel*>(QStringLiteral("runtimeText"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->textFormat(), Qt::PlainText);
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("<b>pip</b> failed:")));
    expectFits(failure, ModelsViewWidget::runtimeFailureLines);

    // Replaces both the answer and the script. The new script has no exit line, so it ends with
    // the status of cat, which is 0, and the same manager recovers from its error on refresh().
    home.write(QStringLiteral("list.out"), longId.toUtf8() + "\n");
    home.script(QStringLiteral("bin/tarnix"), "cat \"$HOME/list.out\"\n");
    manager.refresh();
    ASSERT_TRUE(waitUntil([&] { return manager.models() == QStringList{longId}; }));
    QCoreApplication::processEvents();
    // The shown text is shortened, so the rows are found by the full id in their tooltip. The
    // count is checked afterwards because a loop that matched no label would pass silently.
    int shortened = 0;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->toolTip() != longId || !label->isVisible()) continue;
        ++shortened;
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("mlx-community/")));
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("-Instruct-4bit")));
        expectFits(label, 1);
    }
    EXPECT_EQ(shortened, 2) << "the active row and the schedule row";
}

namespace {

const QString q3 = QStringLiteral("mlx-community/Qwen2.5-3B-Instruct-4bit");

// A stand-in agent that lists ~/list.out, and answers an add with ~/add.out once ~/hold is gone.
struct HeldAgentHome : AgentHome {
    // The base constructor has already written bin/tarnix and pointed the environment at it; this
    // replaces the script under the same name. For "agent models list" the third argument is
    // "list", which is answered at once even while ~/hold exists. Any other command polls for
    // ~/hold every 0.02 s, and without an add.out it ends with the failing status of cat.
    HeldAgentHome(const QByteArray& listOutput)
        : AgentHome(listOutput) {
        script(QStringLiteral("bin/tarnix"),
               "if [ \"$3\" = list ]; then cat \"$HOME/list.out\"; exit 0; fi\n"
               "while [ -e \"$HOME/hold\" ]; do sleep 0.02; done\n"
               "cat \"$HOME/add.out\" 2>/dev/null\n");
    }
};

// Goes by the accessible name, which includes the model's label, such as "Add Qwen 2.5 3B".
// Returns null when no button matches, so callers assert on it or must know that the entry exists.
QPushButton* catalogAdd(const QWidget& widget, const QString& label) {
    for (auto* button : widget.findChildren<QPushButton*>())
        if (button->accessibleName() == QStringLiteral("Add ") + label) return button;
    return nullptr;
}

QColor ink(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// 16 GB with the 7B and the 3B always on: the warning shows in full inside the tab, the rows
// that need more memory are dimmed, and a configured model cannot be added again.
TEST(ModelsViewWidget, CatalogRowsAndTheWarningFollowTheMachine) {
    HeldAgentHome home(qwen.toUtf8() + "\n" + q3.toUtf8() + "\n");
    ModelManager manager;
    ModelsView view(manager, {});
    ModelsViewWidget widget(view);
    widget.resize(540, 1600);
    widget.show();
    ASSERT_TRUE(waitUntil([&] { return manager.models().size() == 2; }));
    QCoreApplication::processEvents();

    for (const auto& entry : ModelManager::catalog()) {
        SCOPED_TRACE(entry.nsid.toStdString());
        QPushButton* add = catalogAdd(widget, entry.label);
        ASSERT_TRUE(add);
        // Only the two configured models lose their button. A model too large for the machine is
        // dimmed but can still be added.
        EXPECT_EQ(add->isEnabled(), entry.nsid != qwen && entry.nsid != q3);
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(add->parentWidget()->graphicsEffect());
        // The comparison is strict, so an entry that needs exactly 16 GB counts as fitting. A
        // fitting row may have no effect at all or one at full opacity.
        if (entry.minRamGB > 16) {
            ASSERT_TRUE(effect) << "a row that does not fit is dimmed";
            EXPECT_DOUBLE_EQ(effect->opacity(), ModelsView::unfitOpacity);
        } else {
            EXPECT_FALSE(effect && effect->opacity() < 1.0);
        }
    }
    auto* warning = widget.findChild<QLabel*>(QStringLiteral("scheduleWarning"));
    ASSERT_TRUE(warning);
    ASSERT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().startsWith(QStringLiteral("\u26a0 At ")));
    EXPECT_EQ(ink(warning), FormStyle::orange());
    EXPECT_TRUE(warning->wordWrap());
    EXPECT_GT(warning->fontMetrics().horizontalAdvance(warning->text()), widget.width())
        << "a text this long must wrap to stay in the tab";
    // Two ways to be cut are ruled out: a label squeezed below the width it needs, and one whose
    // right edge, mapped into the widget, lies beyond the tab.
    EXPECT_LE(warning->minimumSizeHint().width(), warning->width()) << "cut at the tab's edge";
    EXPECT_LE(warning->mapTo(&widget, QPoint(warning->width(), 0)).x(), widget.width());
}

// While an add runs nothing may race it: every model control is off and the tab says so; the
// runtime setup is not a model change and stays available.
TEST(ModelsViewWidget, WhileAChangeIsAppliedTheModelControlsWaitAndSayApplying) {
    HeldAgentHome home(qwen.toUtf8() + "\n");
    ModelManager::saveSchedules({{qwen, ModelManager::Window{9, 17}}});
    ModelManager manager;
    VenvBootstrapper venv(home.file(QStringLiteral("no-script.sh")));
    ModelsView view(manager, {}, &venv);
    ModelsViewWidget widget(view);
    widget.resize(540, 1600);
    widget.show();
    ASSERT_TRUE(waitUntil([&] { return manager.models().size() == 1; }));
    QCoreApplication::processEvents();
    auto* busyRow = widget.findChild<QWidget*>(QStringLiteral("busyRow"));
    ASSERT_TRUE(busyRow);
    EXPECT_FALSE(busyRow->isVisible());

    // The file must exist before the add starts, or the script could finish before the busy state
    // is looked at. busy() is asserted without waiting, so it has to be set by the time
    // addCustom() returns.
    home.write(QStringLiteral("hold"), "");
    view.setCustomNSID(q3);
    view.addCustom();
    ASSERT_TRUE(manager.busy());
    QCoreApplication::processEvents();
    EXPECT_TRUE(busyRow->isVisible());
    QStringList busyTexts;
    for (const QLabel* label : busyRow->findChildren<QLabel*>())
        busyTexts << label->text();
    EXPECT_EQ(busyTexts, QStringList{ModelsView::busyText()});
    // Collects names instead of failing one by one, so a failure lists all the controls left on.
    // Hidden controls are passed over, as the owner cannot use them.
    QStringList stillEnabled;
    const auto check = [&](QWidget* control) {
        if (control->isEnabled() && control->isVisible())
            stillEnabled << control->accessibleName() + control->objectName();
    };
    for (auto* button : widget.findChildren<QAbstractButton*>())
        if (button->parentWidget() != widget.findChild<QWidget*>(QStringLiteral("runtimeBanner")))
            check(button);
    for (auto* picker : widget.findChildren<QComboBox*>())
        check(picker);
    EXPECT_EQ(stillEnabled, QStringList());
    for (auto* button : widget.findChildren<QPushButton*>())
        if (button->parentWidget() == widget.findChild<QWidget*>(QStringLiteral("runtimeBanner")))
            EXPECT_TRUE(button->isEnabled()) << "the runtime setup is no model change";

    // Lets the script's loop end, and with it the add. list.out still names only the 7B, so the
    // 3B's button has to come back on.
    QFile::remove(home.file(QStringLiteral("hold")));
    ASSERT_TRUE(waitUntil([&] { return !manager.busy(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(busyRow->isVisible());
    EXPECT_TRUE(catalogAdd(widget, QStringLiteral("Qwen 2.5 3B"))->isEnabled());
}

TEST(ModelsViewWidget, ALoadOutcomeIsRedOnlyWhenItFailed) {
    HeldAgentHome home("");
    ModelManager manager;
    ModelsView view(manager, {});
    ModelsViewWidget widget(view);
    widget.resize(540, 1600);
    widget.show();
    auto* status = widget.findChild<QLabel*>(QStringLiteral("loadStatus"));
    ASSERT_TRUE(status);
    // The cases run in this order on one widget: red has to go away after a failure and return
    // with the next one, which separate widgets would not show.
    const struct {
        const char* name;
        QByteArray output;
        bool red;
    } cases[] = {
        {"failed", "\u2717 " + q3.toUtf8() + " failed\n", true},
        {"pending", "did not finish loading\n", false},
        {"loaded", "\u2713 " + q3.toUtf8() + " loaded\n", false},
        {"failed again", "\u2717 " + q3.toUtf8() + " failed\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.write(QStringLiteral("add.out"), c.output);
        ASSERT_TRUE(runTask(manager.add(q3)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(status->isVisible());
        EXPECT_EQ(status->text(), manager.loadStatus()->text());
        // Compares two truth values, so a red label for a pending or loaded model fails just as a
        // missing red does for a failed one.
        EXPECT_EQ(ink(status) == FormStyle::red(), c.red);
    }
}

TEST(StatusTabWidget, OutsideTextsAreShownAsWritten) {
    TempHome home;
    AppState state;
    state.setSession(PersistedSession{QStringLiteral("did:plc:x"),
                                      QStringLiteral("<h1>owner</h1>.test"), std::nullopt,
                                      std::nullopt});
    state.setAgentVersion(QStringLiteral("<i>0.9</i>"));
    StatusTabWidget tab(state, QStringLiteral("0.1.0"), {});
    // Two texts carry markup, the handle and the agent version. The count proves that both were
    // found; without it, a tab that showed neither would pass.
    int outside = 0;
    for (const QLabel* label : tab.findChildren<QLabel*>()) {
        if (!label->text().contains(u'<')) continue;
        ++outside;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    EXPECT_EQ(outside, 2);
}
