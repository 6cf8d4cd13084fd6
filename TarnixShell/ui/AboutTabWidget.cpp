/*
 * Builds the About tab as a column of group boxes: version and update state, an optional notice,
 * the bug report and the uninstall button. Nothing is updated in place: each status or notice
 * change from the update source runs render(), which empties the layout and builds it anew from
 * the current values. Widgets made there therefore last only until the next change, and no pointer
 * to them is kept.
 */
#include "ui/AboutTabWidget.h"

#include "core/maintenance/UpdateSource.h"
#include "core/windows/AboutTab.h"
#include "core/windows/UpdateControl.h"
#include "ui/FormStyle.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* actionButton(const QString& title, const std::function<void()>& action,
                          QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    // The lambda holds its own copy of the action, and an empty one makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, parent, [action] {
        if (action) action();
    });
    return button;
}

} // namespace

AboutTabWidget::AboutTabWidget(UpdateSource& updater, QString appVersion, Actions actions,
                               QWidget* parent)
    : QWidget(parent)
    , m_updater(updater)
    , m_appVersion(std::move(appVersion))
    , m_actions(std::move(actions))
    , m_layout(new QVBoxLayout(this)) {
    connect(&m_updater, &UpdateSource::statusChanged, this, &AboutTabWidget::render);
    connect(&m_updater, &UpdateSource::noticeChanged, this, &AboutTabWidget::render);
    render();
}

void AboutTabWidget::render() {
    // Deleting a layout item does not delete its widget, so both are deleted; a group box takes
    // its children along. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }

    auto* software = new QGroupBox(AboutTab::softwareHeader(), this);
    auto* form = new QFormLayout(software);
    form->addRow(AboutTab::versionLabel(), FormStyle::label(m_appVersion));
    for (const auto& row : UpdateControl::rows(m_updater.status())) {
        switch (row.kind) {
        case UpdateControl::Row::Kind::button: {
            // Any action other than installUpdate falls to the update check, so a new kind of
            // action needs its own case here.
            const auto action = row.action == UpdateControl::Action::installUpdate
                                    ? m_actions.installUpdate
                                    : m_actions.checkUpdates;
            form->addRow(actionButton(row.text, action, software));
            break;
        }
        case UpdateControl::Row::Kind::secondaryText:
            form->addRow(FormStyle::label(row.text, FormStyle::Text::secondary));
            break;
        case UpdateControl::Row::Kind::labelled:
            form->addRow(row.text, FormStyle::label(row.value));
            break;
        }
    }
    m_layout->addWidget(software);

    // The text is dereferenced below, so showsNotice() has to be false for an absent notice.
    if (const auto notice = m_updater.notice(); AboutTab::showsNotice(notice)) {
        auto* box = new QGroupBox(this);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(FormStyle::label(*notice, FormStyle::Text::secondary));
        m_layout->addWidget(box);
    }

    auto* trouble = new QGroupBox(AboutTab::troubleHeader(), this);
    auto* troubleLayout = new QVBoxLayout(trouble);
    troubleLayout->addWidget(
        actionButton(AboutTab::sendBugReportTitle(), m_actions.sendBugReport, trouble));
    troubleLayout->addWidget(
        FormStyle::label(AboutTab::bugReportCaption(), FormStyle::Text::caption));
    m_layout->addWidget(trouble);

    auto* danger = new QGroupBox(this);
    auto* dangerLayout = new QVBoxLayout(danger);
    QPushButton* uninstall = actionButton(AboutTab::uninstallTitle(), m_actions.uninstall, danger);
    uninstall->setObjectName(QStringLiteral("destructive"));
    uninstall->setStyleSheet(QStringLiteral("color: #d93a2e;"));
    dangerLayout->addWidget(uninstall);
    m_layout->addWidget(danger);
    // Takes up the spare height, so the boxes stay together at the top.
    m_layout->addStretch();
}
