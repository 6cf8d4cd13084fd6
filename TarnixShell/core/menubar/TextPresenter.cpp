#include "core/menubar/TextPresenter.h"

#include "core/base/SerialGate.h"
#include "core/base/Text.h"
#include "core/control/ControlCommand.h"

#include <QCoreApplication>
#include <qcorosignal.h>
#include <QFileDevice>
#include <QIODevice>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

namespace {

QString styleName(Alert::Style style) {
    switch (style) {
    case Alert::Style::informational:
        return QStringLiteral("info");
    case Alert::Style::warning:
        return QStringLiteral("warning");
    case Alert::Style::critical:
        return QStringLiteral("critical");
    }
    return {};
}

const char* const defaultMark = QT_TRANSLATE_NOOP("TextPresenter", " (Return)");
// Before a line of the menu that changed alone, the rest of the menu standing as printed.
const QString changedLinePrefix = QStringLiteral("tarnix: menu \u00b7 ");

// Explanations are indented deeper than menu and button lines, so none of their lines can pass
// for one; each line is printable on its own.
QString indented(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = QStringLiteral("    ") + Text::printable(line);
    return lines.join(u'\n');
}

} // namespace

TextPresenter::TextPresenter(QIODevice& output, const Clock& clock, NumberedChoicePolicy policy,
                             QObject* parent)
    : QObject(parent)
    , m_output(output)
    , m_choice(clock, policy)
    , m_questions(std::make_unique<SerialGate>(this)) {}

TextPresenter::~TextPresenter() = default;

void TextPresenter::write(const QString& text) {
    m_output.write(text.toUtf8() + '\n');
    // A file device may buffer, so it is flushed for a reader at the other end to see the line at
    // once. Other devices have no flush to call.
    if (auto* file = qobject_cast<QFileDevice*>(&m_output)) file->flush();
}

void TextPresenter::showIcon(IconState state, bool) {
    if (m_icon == state) return;
    m_icon = state;
    write(QStringLiteral("tarnix: icon ") + iconStateName(state));
}

void TextPresenter::setWindowOpener(AppWindow window, WindowOpener opener) {
    m_openers[window] = std::move(opener);
}

void TextPresenter::takeInput(LineTaker taker) {
    m_taker = std::move(taker);
}

void TextPresenter::releaseInput() {
    // Releasing input that nobody holds must not print the menu a second time.
    if (!m_taker) return;
    m_taker = {};
    if (m_menu) writeMenu(*m_menu);
}

void TextPresenter::showMenu(const MenuModel& menu) {
    if (m_menu == menu) return;
    m_menu = menu;
    // Numbers typed now belong to the window: a menu printed meanwhile would claim them.
    if (m_taker) return;
    if (!writeChangedLines(menu)) writeMenu(menu);
}

bool TextPresenter::writeChangedLines(const MenuModel& menu) {
    if (!m_printedMenu || m_printedMenu->entries.size() != menu.entries.size()) return false;
    QStringList changed;
    for (qsizetype i = 0; i < menu.entries.size(); ++i) {
        const MenuModel::Entry& was = m_printedMenu->entries.at(i);
        const MenuModel::Entry& now = menu.entries.at(i);
        if (was.kind != now.kind || was.action != now.action) return false;
        if (was.text == now.text) continue;
        // An item's new text is a new choice: the whole menu, numbers and all.
        if (now.kind != MenuModel::Entry::Kind::info) return false;
        changed.append(changedLinePrefix + Text::printable(now.text));
    }
    m_printedMenu = menu;
    if (!changed.isEmpty()) write(changed.join(u'\n'));
    return true;
}

void TextPresenter::writeMenu(const MenuModel& menu) {
    m_printedMenu = menu;
    m_numbered.clear();
    QStringList lines{QStringLiteral("tarnix: menu")};
    for (const MenuModel::Entry& entry : menu.entries) {
        switch (entry.kind) {
        case MenuModel::Entry::Kind::info:
            lines.append(QStringLiteral("      ") + Text::printable(entry.text));
            break;
        case MenuModel::Entry::Kind::action:
            m_numbered.append(*entry.action);
            lines.append(QStringLiteral("  [%1] %2  (%3)")
                             .arg(m_numbered.size())
                             .arg(Text::printable(entry.text), MenuModel::key(*entry.action)));
            break;
        case MenuModel::Entry::Kind::separator:
            lines.append(QStringLiteral("      ---"));
            break;
        }
    }
    QStringList keys;
    for (const MenuModel::Action action : m_numbered)
        keys.append(MenuModel::key(action));
    m_choice.printed(keys);
    write(lines.join(u'\n'));
}

QCoro::Task<int> TextPresenter::alert(Alert alert) {
    const bool choice = alert.buttons.size() > 1;
    const int cancel = static_cast<int>(alert.buttons.size()) - 1;
    // One question at a time: a second one waits until the first is answered, so that one
    // typed answer never settles both.
    QPointer self(this);
    if (choice) {
        const bool entered = co_await m_questions->enter();
        if (!entered || !self) co_return cancel;
    }
    const auto leave = qScopeGuard([&] {
        if (choice && self) m_questions->leave();
    });
    QStringList lines{QStringLiteral("tarnix: alert (%1) %2")
                          .arg(styleName(alert.style), Text::printable(alert.message))};
    if (!alert.informative.isEmpty()) lines.append(indented(alert.informative));
    QStringList buttons;
    for (int i = 0; i < alert.buttons.size(); ++i)
        buttons.append(
            QStringLiteral("[%1] %2").arg(i + 1).arg(Text::printable(alert.buttons.at(i))));
    const int defaultButton = alert.defaultButton >= 0 && alert.defaultButton < alert.buttons.size()
                                  ? alert.defaultButton
                                  : 0;
    if (choice) buttons[defaultButton] += QCoreApplication::translate("TextPresenter", defaultMark);
    lines.append(QStringLiteral("  ") + buttons.join(u' '));
    write(lines.join(u'\n'));
    // A single button needs no answer; without input the last button, which cancels, is taken.
    if (!choice) co_return 0;
    if (m_inputEnded) co_return cancel;
    m_alertButtons = static_cast<int>(alert.buttons.size());
    m_alertDefault = defaultButton;
    m_alertAnswer.reset();
    co_await qCoro(this, &TextPresenter::alertAnswered);
    if (!self) co_return cancel;
    m_alertButtons = 0;
    co_return m_alertAnswer.value_or(cancel);
}

void TextPresenter::handleLine(const QString& line) {
    // What this line printed at once, the owner sees before typing the next one.
    const auto seenAfter = qScopeGuard([this] { m_choice.seen(); });
    bool isNumber = false;
    const int number = line.trimmed().toInt(&isNumber);
    if (m_alertButtons > 0) {
        // An empty line is Return: the default button.
        if (line.trimmed().isEmpty())
            m_alertAnswer = m_alertDefault;
        else if (isNumber && number >= 1 && number <= m_alertButtons)
            m_alertAnswer = number - 1;
        else
            return;
        // Answered now: the next line, typed before the waiting step resumes, is not for it.
        m_alertButtons = 0;
        emit alertAnswered();
        return;
    }
    const QString typed = line.trimmed();
    if (typed.isEmpty()) return;
    // While a window has the lines, its own keys come first.
    if (!isNumber && !m_taker && takeWord(typed)) return;
    if (m_taker) {
        // Copied: the taker may let go of the input, and so of itself, while it runs.
        const LineTaker taker = m_taker;
        taker(line);
        return;
    }
    if (!isNumber) {
        write(tr("tarnix: type a number or a word in brackets from the menu, or a command such "
                 "as “models list”"));
        return;
    }
    const NumberedChoice::Result result = m_choice.choose(number);
    if (result.verdict == NumberedChoice::Verdict::stale) {
        write(tr("tarnix: the menu changed since it was printed, so %1 was not taken: choose "
                 "again from this one")
                  .arg(number));
        if (m_menu) writeMenu(*m_menu);
        return;
    }
    if (result.verdict != NumberedChoice::Verdict::chosen || !m_handler) return;
    const MenuModel::Action action = m_numbered.at(result.index);
    m_choosing = action;
    m_handler(action);
    m_choosing.reset();
}

bool TextPresenter::takeWord(const QString& typed) {
    const auto action = MenuModel::actionForKey(typed);
    // A key chooses its item while the menu shows it; the same word is otherwise a command.
    if (action && m_numbered.contains(*action) && m_handler) {
        m_choosing = action;
        m_handler(*action);
        m_choosing.reset();
        return true;
    }
    return runCommand(typed);
}

bool TextPresenter::runCommand(const QString& typed) {
    if (!m_commandHandler || !ControlCommand::isCommandWord(typed.section(u' ', 0, 0)))
        return false;
    // Copied: the command may replace the handler while it runs.
    const LineTaker handler = m_commandHandler;
    handler(typed);
    return true;
}

void TextPresenter::endOfInput() {
    m_inputEnded = true;
    // No answer is set, so the alert resumes with its cancelling button.
    if (m_alertButtons > 0) emit alertAnswered();
}

void TextPresenter::openUrl(const QUrl& url) {
    // The encoded form holds no raw spaces or line breaks, so the address stays on one line.
    write(QStringLiteral("tarnix: open ") + url.toString(QUrl::FullyEncoded));
}

void TextPresenter::showWindow(AppWindow window) {
    const auto opener = m_openers.find(window);
    if (opener != m_openers.end() && opener->second) {
        opener->second(m_choosing);
        return;
    }
    write(QStringLiteral("tarnix: window ") +
          (window == AppWindow::main ? QStringLiteral("main") : QStringLiteral("welcome")) +
          QStringLiteral(" needs a display"));
}

void TextPresenter::terminate() {
    QCoreApplication::quit();
}
