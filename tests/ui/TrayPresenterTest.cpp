/*
 * Checks what the tray shows and how it answers: menus built from a MenuModel, icons drawn for a
 * state and a theme, and alerts awaited as coroutines. Menu tests feed showMenu and then compare
 * the QMenu's rows with the model's own lines; icon tests call showIcon and inspect the pixels,
 * name or cache key of the tray icon. Signals of the desktop's tray host are emitted by hand.
 * Alerts are answered from a zero timer queued before the alert starts, since the test itself is
 * blocked until the answer arrives.
 */
#include "ui/TrayPresenter.h"

#include "RunTask.h"
#include "TempHome.h"
#include "ui/Contrast.h"
#include "ui/StatusIconSet.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Members are built in order and destroyed in reverse, so the temporary home is there before the
// presenter and until after it is gone.
struct Tray {
    TempHome home;
    TrayPresenter presenter;
};

// Writes a menu the way MenuModel::lines() does: "---" for a separator, brackets round an enabled
// row, plain text for a disabled one. The action's text is taken raw, so rows with an escaped "&"
// would not match the model.
QStringList texts(const QMenu& menu) {
    QStringList out;
    for (const QAction* action : menu.actions())
        out.append(action->isSeparator()
                       ? QStringLiteral("---")
                       : (action->isEnabled() ? "[" + action->text() + "]" : action->text()));
    return out;
}

// The application palette is global: each test that themes it puts the previous one back.
struct PaletteGuard {
    QPalette saved = QApplication::palette();
    ~PaletteGuard() { QApplication::setPalette(saved); }
};

// Starts from the current palette and changes only the window and its text colour, the two that
// the icon tests vary.
QPalette themed(QRgb panel, QRgb text) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(panel));
    palette.setColor(QPalette::WindowText, QColor(text));
    return palette;
}

// The tray icon as a panel of this colour shows it.
QImage onPanel(const QIcon& icon, QRgb panel, double ratio) {
    // 18 points at ratio 2 make 36 by 36 pixels. The ratio is set on the image before the painter
    // opens, so drawing goes on in points.
    QImage image(QSize(18, 18) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(panel));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, icon.pixmap(QSize(18, 18), ratio));
    return image;
}

// A point on the mark's left bar that the pause slash leaves alone, at two pixels a point.
QColor markInk(const QImage& image) {
    // Pixel (5, 18) is point (2.5, 9), halfway down the icon. The position holds only for images
    // made at ratio 2.
    return image.pixelColor(5, 18);
}

constexpr QRgb darkPanel = 0x202020;
constexpr QRgb lightPanel = 0xf0f0f0;

} // namespace

TEST(TrayPresenter, RendersTheMenuModelAndRoutesActions) {
    Tray tray;
    QList<MenuModel::Action> chosen;
    tray.presenter.setActionHandler([&](MenuModel::Action a) { chosen.append(a); });
    MenuModel model;
    model.info("Welcome to Tarnix");
    model.separator();
    model.item("Sign in with ATProto…", MenuModel::Action::signIn);
    model.item("Quit Tarnix", MenuModel::Action::quit);
    tray.presenter.showMenu(model);
    QMenu* menu = tray.presenter.menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(tray.presenter.trayIcon().contextMenu(), menu);
    EXPECT_EQ(texts(*menu), model.lines());
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty());
    // Rows 0 and 1 are the text and the separator, so row 3 is Quit and row 2 is the sign-in.
    // Triggering them in reverse shows that each row carries its own action.
    menu->actions().at(3)->trigger();
    menu->actions().at(2)->trigger();
    EXPECT_EQ(chosen,
              (QList<MenuModel::Action>{MenuModel::Action::quit, MenuModel::Action::signIn}));

    tray.presenter.showMenu(model);
    EXPECT_EQ(tray.presenter.menu(), menu) << "an unchanged menu is kept";
    model.info("more");
    tray.presenter.showMenu(model);
    EXPECT_EQ(tray.presenter.menu(), menu)
        << "a changed menu is refilled, not replaced: a panel holds it over D-Bus";
    EXPECT_EQ(tray.presenter.trayIcon().contextMenu(), menu);
    EXPECT_EQ(texts(*menu), model.lines());

    // Choosing an entry may change the menu at once, from inside the entry's own signal.
    MenuModel signedIn;
    signedIn.info("Signed in as e2e.test");
    signedIn.item("Quit Tarnix", MenuModel::Action::quit);
    // The menu has five rows by now and the new one has two, so the row being triggered disappears
    // while its own signal is still being delivered. It must not be destroyed before that signal
    // returns.
    tray.presenter.setActionHandler([&](MenuModel::Action) { tray.presenter.showMenu(signedIn); });
    menu->actions().at(2)->trigger();
    // Lets work that was put off until after the signal finish before the rows are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(*menu), signedIn.lines());
    // This menu has no status text, so the tool tip is the bare name without the dash.
    EXPECT_EQ(tray.presenter.trayIcon().toolTip(), "Tarnix");
    model.status = QStringLiteral("Serving");
    tray.presenter.showMenu(model);
    EXPECT_EQ(tray.presenter.trayIcon().toolTip(), "Tarnix \u2014 Serving");
}

// Handles and model ids come from outside: over D-Bus "_" is doubled and no "&" can become an
// access key on a visible character; drawn by Qt, "&" is doubled.
TEST(TrayPresenter, MenuLabelsEscapeAccessKeyMarkers) {
    // U+2060 is the word joiner, which has no width and no glyph: an access key placed on it
    // underlines nothing the owner can see.
    const QString joiner(QChar(0x2060));
    const struct {
        const char* text;
        QString drawn, dbus;
    } cases[] = {
        {"Quit Tarnix", "Quit Tarnix", "Quit Tarnix"},
        {"Signed in as a_b.test", "Signed in as a_b.test", "Signed in as a__b.test"},
        {"Model my__model", "Model my__model", "Model my____model"},
        {"R&D rig & more", "R&&D rig && more", "&" + joiner + "R&D rig & more"},
        {"tom_&_jerry", "tom_&&_jerry", "&" + joiner + "tom__&__jerry"},
        {"trailing&", "trailing&&", "&" + joiner + "trailing&"},
    };
    // Follows each label to the host's screen. "R&D rig & more" goes out with "&" and the joiner
    // in front; that first "&" turns into "_", the host takes the joiner as the access key, and
    // both original "&" survive as text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrayPresenter::menuLabel(c.text, false), c.drawn);
        const QString wire = TrayPresenter::menuLabel(c.text, true);
        EXPECT_EQ(wire, c.dbus);
        // What Qt then sends: its first "&" becomes dbusmenu's marker, here on the joiner.
        QString sent = wire;
        // Only the first "&" is replaced, and not when it is the last character, since a marker
        // needs something after it.
        if (const auto at = sent.indexOf(u'&'); at >= 0 && at < sent.size() - 1) sent[at] = u'_';
        QString shown;
        // Reads the text as a dbusmenu host does: "__" is one visible underscore and skips both
        // characters, while a single "_" vanishes and marks the next one. So "a__b" shows as
        // "a_b".
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (sent[i] != u'_') {
                shown += sent[i];
            } else if (i + 1 < sent.size() && sent[i + 1] == u'_') {
                shown += u'_';
                ++i;
            } else {
                EXPECT_EQ(i + 1 < sent.size() ? sent[i + 1] : QChar(), QChar(0x2060))
                    << "an access key on a visible letter";
            }
        }
        shown.remove(QChar(0x2060));
        EXPECT_EQ(shown, QString::fromUtf8(c.text)) << "as a dbusmenu host shows it";
    }
}

// A plain click opens the main window, the same on every host, never a second menu.
TEST(TrayPresenter, APlainClickOpensTheMainWindow) {
    Tray tray;
    QList<MenuModel::Action> chosen;
    tray.presenter.setActionHandler([&](MenuModel::Action a) { chosen.append(a); });
    MenuModel model;
    model.item("Quit Tarnix", MenuModel::Action::quit);
    tray.presenter.showMenu(model);
    // The signals are emitted directly, as a host would cause them. The list ends with one entry,
    // so the context click adds no action of its own.
    emit tray.presenter.trayIcon().activated(QSystemTrayIcon::Trigger);
    emit tray.presenter.trayIcon().activated(QSystemTrayIcon::Context);
    EXPECT_EQ(chosen, QList<MenuModel::Action>{MenuModel::Action::openMainWindow});
    EXPECT_FALSE(tray.presenter.menu()->isVisible());
}

namespace {

// With the update offered, row 3 is the update and row 4 "Stop serving"; without it "Stop serving"
// moves up to row 3. A click on row 3 would then stop serving if rows moved under the pointer.
MenuModel statusMenu(const QString& earnings, bool updateOffered) {
    MenuModel menu;
    menu.info("Serving");
    menu.info(earnings);
    menu.separator();
    if (updateOffered) menu.item("Update to 0.1.1…", MenuModel::Action::installUpdate);
    menu.item("Stop serving", MenuModel::Action::stopServing);
    menu.item("Quit Tarnix", MenuModel::Action::quit);
    return menu;
}

} // namespace

// While the owner has the menu open its rows stay where they are: texts change in place, a row
// that comes or goes waits until the menu closes, so a click lands on what was seen.
TEST(TrayPresenter, AnOpenMenuKeepsItsRowsUntilItCloses) {
    TempHome home;
    // An hour is far beyond the test's run time, so only closing the menu can release the held
    // rows here.
    TrayPresenter presenter(nullptr, {.longestHold = std::chrono::hours(1)});
    QList<MenuModel::Action> chosen;
    presenter.setActionHandler([&](MenuModel::Action a) { chosen.append(a); });
    presenter.showMenu(statusMenu("Earned 1.00 today", true));
    QMenu* menu = presenter.menu();
    ASSERT_TRUE(menu);
    // Keeps the action pointers, so the later comparisons prove that the same rows are still there
    // and not equal ones rebuilt.
    const QList<QAction*> rows = menu->actions();
    int changes = 0;
    // One counter for all rows: the later total of 1 means that a single row changed once and the
    // others were left untouched.
    for (QAction* row : rows)
        QObject::connect(row, &QAction::changed, [&] { ++changes; });

    presenter.showMenu(statusMenu("Earned 1.00 today", true));
    EXPECT_EQ(changes, 0) << "the same texts change nothing, so the host hears nothing";

    // popup returns at once, unlike exec, so the test can go on feeding menus while this one is
    // open.
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(menu->isVisible());
    presenter.showMenu(statusMenu("Earned 1.25 today", true));
    EXPECT_EQ(menu->actions(), rows) << "a text changes in place";
    EXPECT_EQ(rows.at(1)->text(), "Earned 1.25 today");
    EXPECT_EQ(changes, 1);

    presenter.showMenu(statusMenu("Earned 1.50 today", false));
    EXPECT_EQ(menu->actions(), rows) << "the update row waits while the menu is open";
    EXPECT_EQ(rows.at(3)->text(), "Update to 0.1.1…");
    // The latest model no longer offers the update, yet the row on screen must still carry the
    // action it was shown with.
    rows.at(3)->trigger();
    EXPECT_EQ(chosen, QList<MenuModel::Action>{MenuModel::Action::installUpdate})
        << "the click lands on what the owner saw";

    menu->hide();
    // Lets a refill that was queued by the closing run before the rows are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(*menu), statusMenu("Earned 1.50 today", false).lines())
        << "the held rows come once it closes";
}

// A host that never says its menu closed still gets the change, after the longest hold.
TEST(TrayPresenter, AHeldChangeComesAfterTheLongestHold) {
    TempHome home;
    TrayPresenter presenter(nullptr, {.longestHold = std::chrono::milliseconds(20)});
    presenter.showMenu(statusMenu("Earned 1.00 today", true));
    QMenu* menu = presenter.menu();
    // The menu never becomes visible here. The signal alone has to count as opening, since a host
    // that draws the menu itself shows no QMenu window.
    emit menu->aboutToShow();
    presenter.showMenu(statusMenu("Earned 1.00 today", false));
    EXPECT_EQ(texts(*menu), statusMenu("Earned 1.00 today", true).lines());
    // No closing signal is ever sent, so only the 20 ms limit can bring the new rows.
    EXPECT_TRUE(
        waitUntil([&] { return texts(*menu) == statusMenu("Earned 1.00 today", false).lines(); }));
}

// GNOME's AppIndicator asks for the menu ahead and never says it closed: the next opening shows
// what was held, not the rows of the time it read ahead.
TEST(TrayPresenter, AMenuOpenedAgainShowsWhatWasHeld) {
    TempHome home;
    TrayPresenter presenter(nullptr, {.longestHold = std::chrono::hours(1)});
    presenter.showMenu(statusMenu("Earned 1.00 today", true));
    QMenu* menu = presenter.menu();
    emit menu->aboutToShow();
    presenter.showMenu(statusMenu("Earned 1.00 today", false));
    EXPECT_EQ(texts(*menu), statusMenu("Earned 1.00 today", true).lines()) << "held while open";
    // The second opening arrives with no close in between and must apply the held rows before it
    // returns, as the next check does not wait. It also begins a new hold, which the last step
    // relies on.
    emit menu->aboutToShow();
    EXPECT_EQ(texts(*menu), statusMenu("Earned 1.00 today", false).lines());
    presenter.showMenu(statusMenu("Earned 1.00 today", true));
    EXPECT_EQ(texts(*menu), statusMenu("Earned 1.00 today", false).lines())
        << "and what comes while it shows is held again";
}

TEST(TrayPresenter, PlainAndPausedMarksReadOnDarkAndLightPanels) {
    Tray tray;
    PaletteGuard guard;
    struct Case {
        const char* name;
        QRgb panel, text;
    };
    // The first two text colours read well. The other three give about 2.0, 1.6 and 1 to one
    // against their panel by the WCAG formula, so the presenter has to choose another ink.
    const Case cases[] = {
        {"dark theme", darkPanel, 0xdddddd},
        {"light theme", lightPanel, 0x202020},
        {"dark panel, theme text too dim", darkPanel, 0x505050},
        {"light panel, theme text too pale", lightPanel, 0xc0c0c0},
        {"dark panel, theme text the panel's own", darkPanel, darkPanel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(themed(c.panel, c.text));
        for (const IconState state : {IconState::plain, IconState::paused}) {
            SCOPED_TRACE(static_cast<int>(state));
            tray.presenter.showIcon(state, true);
            const QImage shown = onPanel(tray.presenter.trayIcon().icon(), c.panel, 2);
            EXPECT_GE(Contrast::ratio(markInk(shown), QColor(c.panel)), Contrast::legibleMark);
        }
    }
    // The other half of the rule: an ink that can be read must be taken over exactly, not swapped
    // for plain black or white.
    QApplication::setPalette(themed(lightPanel, 0x202020));
    tray.presenter.showIcon(IconState::plain, true);
    EXPECT_EQ(markInk(onPanel(tray.presenter.trayIcon().icon(), lightPanel, 2)), QColor(0x202020))
        << "a legible theme text colour is kept";
}

TEST(TrayPresenter, RedrawsTheMarkWhenTheThemeChanges) {
    Tray tray;
    PaletteGuard guard;
    QApplication::setPalette(themed(lightPanel, 0x202020));
    tray.presenter.showIcon(IconState::paused, false);
    QApplication::setPalette(themed(darkPanel, 0xdddddd));
    // The palette change reaches the presenter through the event loop. showIcon is not called
    // again, so the redraw has to be the presenter's own doing.
    QCoreApplication::processEvents();
    const QImage shown = onPanel(tray.presenter.trayIcon().icon(), darkPanel, 2);
    EXPECT_EQ(markInk(shown), QColor(0xdddddd));
}

// Each frame of the pulse is drawn once and then shown again as the same icon; a theme change
// that leaves the ink as it was shows the same frame, and a new ink draws new ones.
TEST(TrayPresenter, PulseFramesAreDrawnOnceAndReshownAsTheSameIcon) {
    Tray tray;
    PaletteGuard guard;
    QApplication::setPalette(themed(lightPanel, 0x202020));
    // Copies of a QIcon share their cache key and a newly built icon gets another, so equal keys
    // mean that the very same icon was shown again.
    const auto shown = [&](IconState state, bool phase) {
        tray.presenter.showIcon(state, phase);
        return tray.presenter.trayIcon().icon().cacheKey();
    };
    const qint64 bright = shown(IconState::serving, true);
    const qint64 dim = shown(IconState::serving, false);
    EXPECT_NE(bright, dim);
    for (int beat = 0; beat < 3; ++beat) {
        EXPECT_EQ(shown(IconState::serving, true), bright);
        EXPECT_EQ(shown(IconState::serving, false), dim);
    }
    const qint64 paused = shown(IconState::paused, true);
    EXPECT_EQ(shown(IconState::paused, false), paused) << "a mark without a dot does not pulse";

    // Base plays no part in the mark's ink. The palette still differs from the one before, so a
    // change is announced although nothing needs redrawing.
    QPalette sameInk = themed(lightPanel, 0x202020);
    sameInk.setColor(QPalette::Base, QColor(0x808080));
    QApplication::setPalette(sameInk);
    QCoreApplication::processEvents();
    EXPECT_EQ(tray.presenter.trayIcon().icon().cacheKey(), paused);

    QApplication::setPalette(themed(darkPanel, 0xdddddd));
    QCoreApplication::processEvents();
    // The paused mark is compared before any further showIcon, so the new ink must have replaced
    // the icon on display too, not only frames asked for later.
    EXPECT_NE(tray.presenter.trayIcon().icon().cacheKey(), paused);
    EXPECT_NE(shown(IconState::serving, true), bright) << "a new ink draws the frames anew";
}

// Makes pictures for people to look at; the one thing checked is that they can be saved. Five
// slots of 28 points give a strip of 140 by 28 points, 280 by 56 pixels, with each 18-point icon 5
// points in from its slot's edge.
TEST(TrayPresenter, ScreenshotsOfTheIconsOnDarkAndLightPanels) {
    Tray tray;
    PaletteGuard guard;
    constexpr double ratio = 2;
    constexpr int slot = 28;
    const IconState states[] = {IconState::plain, IconState::serving, IconState::attention,
                                IconState::alert, IconState::paused};
    QDir().mkpath(QStringLiteral(TARNIX_BUILD_DIR "/screenshots"));
    for (const auto& [name, panel, text] :
         {std::tuple{"dark", darkPanel, QRgb(0xdddddd)}, {"light", lightPanel, QRgb(0x202020)}}) {
        QApplication::setPalette(themed(panel, text));
        QImage strip(QSize(slot * int(std::size(states)), slot) * ratio,
                     QImage::Format_ARGB32_Premultiplied);
        strip.setDevicePixelRatio(ratio);
        strip.fill(QColor(panel));
        QPainter painter(&strip);
        int x = (slot - 18) / 2;
        for (const IconState state : states) {
            tray.presenter.showIcon(state, true);
            painter.drawPixmap(x, (slot - 18) / 2,
                               tray.presenter.trayIcon().icon().pixmap(QSize(18, 18), ratio));
            x += slot;
        }
        // The painter has to let go of the image before it is saved.
        painter.end();
        EXPECT_TRUE(strip.save(
            QStringLiteral(TARNIX_BUILD_DIR "/screenshots/tray-icons-%1-panel.png").arg(name)));
    }
}

// A handle or an error with "&" must read as written, not lose the "&" to a keyboard mnemonic.
TEST(TrayPresenter, AnAmpersandInAMenuTextIsShownAndIsNoShortcut) {
    Tray tray;
    MenuModel model;
    model.info("Signed in as tom&jerry.test");
    model.item("R&D rig & more", MenuModel::Action::quit);
    tray.presenter.showMenu(model);
    QMenu* menu = tray.presenter.menu();
    ASSERT_TRUE(menu);
    const QStringList expected{"Signed in as tom&jerry.test", "R&D rig & more"};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QAction* action = menu->actions().at(i);
        // A single "&" before a character would give a key sequence here, while a doubled one
        // gives none. The next check turns "R&&D rig && more" back into the text as written.
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << i;
        EXPECT_EQ(QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")),
                  expected.at(i));
    }
}

TEST(TrayPresenter, IconFollowsTheState) {
    Tray tray;
    tray.presenter.showIcon(IconState::serving, true);
    const QImage image = tray.presenter.trayIcon().icon().pixmap(QSize(18, 18), 1.0).toImage();
    // At ratio 1 pixels and points are the same, and (14, 3) falls inside the dot. The plain mark
    // drawn next has its own ink there, so one point tells the two apart.
    EXPECT_EQ(image.pixelColor(14, 3), QColor(0x34, 0xC7, 0x59));
    tray.presenter.showIcon(IconState::plain, false);
    const QImage plain = tray.presenter.trayIcon().icon().pixmap(QSize(18, 18), 1.0).toImage();
    EXPECT_EQ(plain.pixelColor(14, 3), QGuiApplication::palette().color(QPalette::WindowText));
}

TEST(TrayPresenter, AlertsAreModalMessageBoxesWithTheirButtons) {
    Tray tray;
    struct Case {
        Alert alert;
        int click;
        QMessageBox::Icon icon;
    };
    // The second case presses a button other than the first, so an answer that was always 0 would
    // fail.
    const Case cases[] = {
        {{Alert::Style::warning, "Couldn’t pause serving", "The change didn’t go through.", {"OK"}},
         0,
         QMessageBox::Warning},
        {{Alert::Style::critical,
          "Uninstall Tarnix?",
          "This cannot be undone.",
          {"Uninstall", "Cancel"},
          1},
         1,
         QMessageBox::Critical},
        {{Alert::Style::critical, "Uninstall Tarnix?", "x", {"Uninstall", "Cancel"}},
         0,
         QMessageBox::Critical},
        {{Alert::Style::informational, "Bug report sent", "Reference: T-1", {"OK"}},
         0,
         QMessageBox::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert.message.toStdString());
        QString seenText, seenInformative, seenDefault;
        QStringList seenButtons;
        bool modal = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Queued before the alert exists and run once runTask turns the event loop, when the box
        // is up. It writes to the locals above by reference, which is sound because runTask
        // returns within the same pass of the loop.
        QTimer::singleShot(0, [&] {
            QMessageBox* box = tray.presenter.currentAlert();
            ASSERT_TRUE(box);
            seenText = box->text();
            seenInformative = box->informativeText();
            icon = box->icon();
            if (box->defaultButton()) seenDefault = box->defaultButton()->text();
            modal = box->windowModality() == Qt::ApplicationModal && box->isVisible();
            // All the labels are collected before anything is pressed, since the click ends the
            // alert.
            for (QAbstractButton* button : box->buttons())
                seenButtons.append(button->text());
            for (QAbstractButton* button : box->buttons())
                if (button->text() == c.alert.buttons.at(c.click)) button->click();
        });
        const auto answer = runTask(tray.presenter.alert(c.alert));
        ASSERT_TRUE(answer.has_value());
        // The answer is an index into the alert's own button list, whatever order the box puts
        // them in.
        EXPECT_EQ(*answer, c.click);
        EXPECT_EQ(seenText, c.alert.message);
        EXPECT_EQ(seenInformative, c.alert.informative);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(seenDefault, c.alert.buttons.at(c.alert.defaultButton));
        EXPECT_TRUE(modal);
        // QMessageBox arranges its buttons by platform convention, so both lists are sorted and
        // only their contents compared.
        seenButtons.sort();
        QStringList expected = c.alert.buttons;
        expected.sort();
        EXPECT_EQ(seenButtons, expected);
    }
}

// An error from outside may hold "<": both texts of an alert read as written.
TEST(TrayPresenter, AlertTextsAreNeverMarkup) {
    Tray tray;
    const Alert alert{Alert::Style::warning, "<b>Couldn’t</b> pause",
                      "agent said: <a href=\"https://evil.example\">retry</a> & <i>x</i>"};
    QStringList plain;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = tray.presenter.currentAlert();
        ASSERT_TRUE(box);
        // The box's labels are internal to Qt, so they are found by their text. Plain text has to
        // be set explicitly, because a QLabel's default guesses from the content and would render
        // these tags.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == alert.message || label->text() == alert.informative) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
                plain.append(label->text());
            }
        }
        box->buttons().first()->click();
    });
    ASSERT_TRUE(runTask(tray.presenter.alert(alert)));
    // Without the count, a box whose labels held other text would skip the checks in the loop and
    // pass.
    EXPECT_EQ(plain.size(), 2) << "both texts shown";
}

TEST(TrayPresenter, ReturnTakesTheDefaultAndEscapeTheLastButton) {
    Tray tray;
    // The default is the middle button, so Return giving 1 cannot be confused with taking the
    // first button, nor with Escape, which gives 2.
    const Alert confirm{
        Alert::Style::critical, "Uninstall Tarnix?", "x", {"Uninstall", "Later", "Cancel"}, 1};
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, 1}, {Qt::Key_Escape, 2}}) {
        // The key is copied into the lambda under its own name, as capturing a structured binding
        // directly is not allowed before C++20.
        QTimer::singleShot(0, [&, key = key] {
            QMessageBox* box = tray.presenter.currentAlert();
            ASSERT_TRUE(box);
            QTest::keyClick(box, key);
        });
        EXPECT_EQ(runTask(tray.presenter.alert(confirm)), expected);
    }
}

TEST(TrayPresenter, WindowsOpenThroughTheirOpeners) {
    Tray tray;
    QList<AppWindow> opened;
    tray.presenter.setWindowOpener(AppWindow::main, [&] { opened.append(AppWindow::main); });
    tray.presenter.showWindow(AppWindow::main);
    // Asking for a window that has no opener must do nothing: no crash, and no other opener run in
    // its place.
    tray.presenter.showWindow(AppWindow::welcome);
    EXPECT_EQ(opened, QList<AppWindow>{AppWindow::main}) << "no welcome opener registered";
}

// A panel that finds the icon by name draws it from its theme, a symbolic one in its own text
// colour; the pixmaps stay for a panel that does not.
TEST(TrayPresenter, TheIconCarriesTheNameOfItsIconWhereTheSetIsInstalled) {
    TempHome home;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hicolor = dir.filePath("share/icons/hicolor");
    ASSERT_TRUE(StatusIconSet::write(hicolor).isEmpty());
    struct Case {
        const char* name;
        TrayPresenter::IconTheme theme;
        std::function<QString(IconState, bool)> expected;
    };
    // The flag next to the folder tells whether panels can look the set up by name. The last case
    // keeps the flag on but points to a folder that does not exist, so the missing files alone
    // must leave the name empty.
    const Case cases[] = {
        {"on the data path: the theme name",
         {hicolor, true},
         [](IconState s, bool p) { return StatusIconSet::name(s, p, true); }},
        {"elsewhere: the colour icon's path, as a panel loads it unrecoloured",
         {hicolor, false},
         [&](IconState s, bool p) { return *StatusIconSet::colourFile(hicolor, s, p); }},
        {"no set installed: no name",
         {dir.filePath("none"), true},
         [](IconState, bool) { return QString(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrayPresenter presenter(nullptr, {}, TrayPresenter::Protocol::statusNotifier, c.theme);
        for (const auto& [state, phase] : StatusIconSet::entries()) {
            presenter.showIcon(state, phase);
            const QIcon icon = presenter.trayIcon().icon();
            EXPECT_EQ(icon.name(), c.expected(state, phase));
            // The name must come on top of the pixmaps and not replace them, or a panel that
            // ignores names would have nothing to draw.
            EXPECT_FALSE(icon.availableSizes().isEmpty());
            EXPECT_FALSE(icon.pixmap(QSize(18, 18)).isNull());
        }
        presenter.showIcon(IconState::serving, true);
        // Shows one state twice: an equal cache key means the icon was left in place and not built
        // again.
        const qint64 shown = presenter.trayIcon().icon().cacheKey();
        presenter.showIcon(IconState::serving, true);
        EXPECT_EQ(presenter.trayIcon().icon().cacheKey(), shown)
            << "the same state is not sent again";
    }
}

// An XEmbed tray shows the pixmap over whatever the panel paints, which the palette does not
// know: a light theme's dark ink would vanish on a dark panel.
TEST(TrayPresenter, AnXEmbedMarkReadsOnAnyPanelWhateverThePalette) {
    TempHome home;
    PaletteGuard guard;
    // A light theme with dark text is the trap: ink taken from this palette would suit the light
    // panels and fail on the two dark ones.
    QApplication::setPalette(themed(lightPanel, 0x202020));
    TrayPresenter presenter(nullptr, {}, TrayPresenter::Protocol::xembed);
    for (const IconState state : {IconState::plain, IconState::paused, IconState::serving}) {
        presenter.showIcon(state, true);
        EXPECT_TRUE(presenter.trayIcon().icon().name().isEmpty());
        // One icon is laid on all four panels without being redrawn, so it must hold enough
        // contrast in itself for black and for white alike.
        for (const QRgb panel : {QRgb(0x000000), darkPanel, lightPanel, QRgb(0xffffff)}) {
            SCOPED_TRACE(QString::number(panel, 16).toStdString());
            const QImage shown = onPanel(presenter.trayIcon().icon(), panel, 2);
            // Looks for the best pixel anywhere in the icon and not at the mark's fixed point,
            // because on some panels a different part of the drawing may be the one that stands
            // out.
            double best = 1;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    best = std::max(best, Contrast::ratio(shown.pixelColor(x, y), QColor(panel)));
            EXPECT_GE(best, Contrast::legibleMark);
        }
    }
}
