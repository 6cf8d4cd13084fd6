/*
 * Shows the log lines held by m_view and keeps them current while the window is visible. The view
 * does the reading and filtering: reload() has it read again, and render() copies its lines,
 * placeholder and summary into the widgets. A changed query, a timer tick, the refresh button and
 * a show event each end in render(). The timer runs only between a show and a hide event.
 */
#include "ui/AgentLogWindow.h"

#include "ui/FormStyle.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Only marked for translation here; tr() looks them up when the window is built, in a context that
// has to match the class name.
const char* const searchPlaceholder = QT_TRANSLATE_NOOP("AgentLogWindow", "Search");
const char* const copyTitle = QT_TRANSLATE_NOOP("AgentLogWindow", "Copy");
const char* const refreshTitle = QT_TRANSLATE_NOOP("AgentLogWindow", "Refresh");
constexpr int initialWidth = 760;
constexpr int initialHeight = 480;
} // namespace

AgentLogWindow::AgentLogWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_search(new QLineEdit(this))
    , m_text(new QPlainTextEdit(this))
    , m_summary(FormStyle::label(QString(), FormStyle::Text::secondary, this))
    , m_timer(new QTimer(this)) {
    setWindowTitle(AgentLogView::title());
    resize(initialWidth, initialHeight);
    m_search->setPlaceholderText(tr(searchPlaceholder));
    m_search->setClearButtonEnabled(true);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* copyButton = new QPushButton(tr(copyTitle), this);
    auto* refreshButton = new QPushButton(tr(refreshTitle), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_search, 1);
    bar->addWidget(refreshButton);
    bar->addWidget(copyButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_summary);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& query) {
        m_view.setQuery(query);
        render();
    });
    connect(copyButton, &QPushButton::clicked, this, &AgentLogWindow::copy);
    connect(refreshButton, &QPushButton::clicked, this, &AgentLogWindow::reload);
    m_timer->setInterval(refreshMs);
    connect(m_timer, &QTimer::timeout, this, &AgentLogWindow::reload);
}

void AgentLogWindow::reload() {
    m_view.reload();
    render();
}

void AgentLogWindow::copy() const {
    QGuiApplication::clipboard()->setText(m_view.copyText());
}

// Follows the end unless the owner scrolled up to read.
void AgentLogWindow::render() {
    // Read before setPlainText(), which resets the scroll bar. A reader at 150 of 200 returns to
    // 150 when the maximum grows to 210, while one at 200 moves to 210. Text that fits has value
    // and maximum 0, which counts as the end.
    QScrollBar* scroll = m_text->verticalScrollBar();
    const bool atEnd = scroll->value() == scroll->maximum();
    const int kept = scroll->value();
    const QString placeholder = m_view.placeholder();
    m_text->setPlainText(m_view.visibleLines().join(QLatin1Char('\n')));
    m_text->setPlaceholderText(placeholder);
    m_summary->setText(m_view.summary());
    scroll->setValue(atEnd ? scroll->maximum() : kept);
}

void AgentLogWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reads at once, because the first tick comes only refreshMs later.
    reload();
    m_timer->start();
}

void AgentLogWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer->stop();
}
