/*
 * Shows the account's status as grouped rows above an earnings plot and a column of buttons, and
 * keeps the rows in step with AppState. Each change signal leads to render(), which asks
 * StatusRows for the sections and compares their shape with the ones on show. It then either
 * writes new texts into the existing labels or builds the boxes afresh. m_shown and m_values
 * describe the same rows and have to change together.
 */
#include "ui/StatusTabWidget.h"

#include "core/account/AppState.h"
#include "core/windows/StatusRows.h"
#include "core/windows/StatusTab.h"
#include "ui/AgentLogWindow.h"
#include "ui/EarningsPlotWidget.h"
#include "ui/FormStyle.h"

#include <algorithm>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Adds the section's box and appends the label showing each item's value, in order.
QGroupBox* sectionBox(const StatusRows::Section& section, QList<QLabel*>& values) {
    auto* box = new QGroupBox(section.header);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // One label is appended per item, whatever its kind, because render() later finds the labels
    // by counting items in this same order.
    for (const auto& item : section.items) {
        QLabel* value = nullptr;
        switch (item.kind) {
        case StatusRows::Item::Kind::row:
            value = FormStyle::label(item.value);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(item.label, value);
            break;
        case StatusRows::Item::Kind::text:
            value = FormStyle::label(item.value, FormStyle::Text::secondary);
            form->addRow(value);
            break;
        case StatusRows::Item::Kind::warning:
            value = FormStyle::label(item.value, FormStyle::Text::warning);
            form->addRow(value);
            break;
        }
        values.append(value);
    }
    return box;
}

// The same sections, rows and labels: only values differ, and those can change in place.
bool sameShape(const QList<StatusRows::Section>& a, const QList<StatusRows::Section>& b) {
    // With both ends given, std::equal also compares the lengths, so an added or removed row makes
    // the shapes differ and is not read past the end of the shorter list.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.header == y.header && std::equal(x.items.begin(), x.items.end(), y.items.begin(),
                                                  y.items.end(), [](const auto& i, const auto& j) {
                                                      return i.kind == j.kind && i.label == j.label;
                                                  });
    });
}

} // namespace

StatusTabWidget::StatusTabWidget(AppState& state, QString appVersion, Actions actions,
                                 const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_appVersion(std::move(appVersion))
    , m_clock(clock)
    , m_rows(new QWidget(this))
    , m_rowsLayout(new QVBoxLayout(m_rows))
    , m_profile(new QPushButton(StatusTab::viewProfileTitle(), this))
    , m_signOut(new QPushButton(StatusTab::signOutTitle(), this)) {
    auto* guide = new QPushButton(StatusTab::setupGuideTitle(), this);
    auto* log = new QPushButton(StatusTab::agentLogTitle(), this);
    connect(log, &QPushButton::clicked, this, &StatusTabWidget::showAgentLog);
    // The slot holds its own copy of the callback, since the parameter is gone once the
    // constructor returns. A callback left empty makes the click do nothing, where calling it
    // would throw.
    connect(m_profile, &QPushButton::clicked, this, [a = actions.openProfile] {
        if (a) a();
    });
    connect(guide, &QPushButton::clicked, this, [a = actions.openSetupGuide] {
        if (a) a();
    });
    connect(m_signOut, &QPushButton::clicked, this, [a = actions.signOut] {
        if (a) a();
    });

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QGroupBox(this);
    auto* buttonLayout = new QVBoxLayout(buttons);
    for (QPushButton* button : {m_profile, guide, log, m_signOut})
        buttonLayout->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_rows);
    // The plot sits beside m_rows and not in it, so it survives when render() clears the rows.
    layout->addWidget(new EarningsPlotWidget(m_state, EarningsHistory::standardPath(), m_clock));
    layout->addWidget(buttons);
    layout->addStretch();
    connect(&m_state, &AppState::changed, this, &StatusTabWidget::render);
    // The signal reports later changes only; this call fills the tab with the state as it is now.
    render();
}

void StatusTabWidget::render() {
    // The buttons are set before the rows are compared, as the path for an unchanged shape returns
    // early.
    m_profile->setEnabled(StatusTab::profileEnabled(m_state));
    m_signOut->setEnabled(StatusTab::signOutEnabled(m_state));
    // The poll re-assigns equal values every few seconds and each refresh brings new figures:
    // rows of the same shape only take their new text, so an open window is not rebuilt and
    // a selection in a row survives.
    QList<StatusRows::Section> sections = StatusRows::sections(m_state, m_appVersion);
    if (sameShape(sections, m_shown)) {
        qsizetype index = 0;
        for (const auto& section : sections) {
            for (const auto& item : section.items) {
                // The index runs on across sections: after a first section of three items, the
                // second one starts at label 3.
                QLabel* value = m_values.at(index++);
                if (value->text() != item.value) value->setText(item.value);
            }
        }
        m_shown = std::move(sections);
        return;
    }
    // Taking an item out of the layout deletes neither it nor its box, so both are deleted here.
    // The labels go with their box, which leaves the pointers in m_values dangling until the list
    // is cleared below.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_values.clear();
    for (const auto& section : sections)
        m_rowsLayout->addWidget(sectionBox(section, m_values));
    m_shown = std::move(sections);
}

StatusTabWidget::~StatusTabWidget() {
    // The log window is created without a parent, so no widget tree deletes it.
    delete m_log;
}

void StatusTabWidget::showAgentLog() {
    // m_log is a QPointer and turns null if the window is destroyed elsewhere, in which case a new
    // one is made.
    if (!m_log) m_log = new AgentLogWindow();
    m_log->show();
    m_log->raise();
    m_log->activateWindow();
}
