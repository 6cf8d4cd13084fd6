/*
 * Carries out the presenter's requests with Qt's desktop classes: modal message boxes, raised
 * windows, links and quitting. Windows are not created here; showWindow() calls the opener
 * registered for that window, so setWindowOpener() has to come first.
 */
#include "ui/DesktopPresenter.h"

#include "platform/SystemLog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

QMessageBox::Icon iconFor(Alert::Style style) {
    switch (style) {
    case Alert::Style::informational:
        return QMessageBox::Information;
    case Alert::Style::warning:
        return QMessageBox::Warning;
    case Alert::Style::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

DesktopPresenter::DesktopPresenter(QObject* parent)
    : QObject(parent) {}

void DesktopPresenter::setWindowOpener(AppWindow window, WindowOpener opener) {
    m_openers[window] = std::move(opener);
}

QCoro::Task<int> DesktopPresenter::alert(Alert alert) {
    QMessageBox box(iconFor(alert.style), QString(), alert.message);
    box.setInformativeText(alert.informative);
    // Alerts carry agent output and server answers: shown as written, never as markup. The
    // box's text format leaves its informative label guessing, so that one is set by name.
    box.setTextFormat(Qt::PlainText);
    // The label exists only once a non-empty informative text has been set, hence the order and
    // the null check.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QList<QPushButton*> buttons;
    for (const QString& text : alert.buttons)
        buttons.append(box.addButton(text, buttons.isEmpty() ? QMessageBox::AcceptRole
                                                             : QMessageBox::RejectRole));
    if (!buttons.isEmpty()) {
        // A default index outside the list falls back to the first button. Escape maps to the last
        // one, which with a single button is also the default.
        box.setDefaultButton(buttons.value(alert.defaultButton, buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    // The pointer clears itself when the local box is destroyed, so currentAlert() does not
    // outlive the alert.
    m_alert = &box;
    box.show();
    box.raise();
    box.activateWindow();
    // Modal like the platform's alerts: the caller waits here until a button is chosen.
    box.exec();
    const auto chosen = buttons.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    // The result is the index in alert.buttons. If no listed button was clicked, the last one
    // counts, so three buttons give 2; an empty list gives -1.
    co_return chosen >= 0 ? static_cast<int>(chosen) : static_cast<int>(buttons.size()) - 1;
}

void DesktopPresenter::activate() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Open menus are top-level widgets too and are passed over.
        if (!window->isVisible() || qobject_cast<QMenu*>(window)) continue;
        window->raise();
        window->activateWindow();
    }
}

void DesktopPresenter::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void DesktopPresenter::showWindow(AppWindow which) {
    const auto opener = m_openers.find(which);
    // An opener registered as an empty function counts as missing, since calling it would throw.
    if (opener == m_openers.end() || !opener->second) {
        SystemLog::warning("tarnix: window %d is not available", static_cast<int>(which));
        return;
    }
    opener->second();
}

void DesktopPresenter::terminate() {
    QCoreApplication::quit();
}
