/*
 * Runs the welcome wizard as text in a terminal: a WelcomeView holds the state and the actions,
 * and this code prints it as a numbered block and turns typed lines back into calls on the view.
 * Every change of the view first reports one-off events such as a new link, then reprints the
 * block while the wizard is open. render() keeps the printed items in m_items and gives the
 * presenter the same order, which is how a typed number finds its action. Opening takes over the
 * presenter's input and closing releases it.
 */
#include "core/onboarding/TerminalWelcome.h"

#include "core/account/AppState.h"
#include "core/base/Text.h"
#include "core/menubar/TextPresenter.h"

namespace {

const QString doneMark = QStringLiteral("\u2713");
const QString activeMark = QStringLiteral("\u2192");
// One character wide like the other marks, so the step numbers stay in one column.
const QString waitingMark = QStringLiteral(" ");
const QString infoIndent = QStringLiteral("      ");
// Keys of the fixed items: typed words, the same in every language.
const QString signInKey = QStringLiteral("sign-in");
const QString runtimeKey = QStringLiteral("runtime");
const QString serveKey = QStringLiteral("start");
const QString closeKey = QStringLiteral("close");

} // namespace

TerminalWelcome::TerminalWelcome(TextPresenter& presenter, AppState& state,
                                 WelcomeView::Sources sources, WelcomePolicy policy,
                                 QString setupScript, QObject* parent)
    : QObject(parent)
    , m_presenter(presenter)
    , m_state(state)
    , m_view(new WelcomeView(
          state, std::move(sources), {}, [this] { close(); }, policy, std::move(setupScript),
          this)) {
    // There is no browser to open here: the link is printed.
    m_view->setOpensBrowser(false);
    // Read before the signal is connected, so a runtime that is already there at startup is not
    // announced as just installed.
    m_runtimeInstalled = m_view->venvInstalled();
    // Events are reported even with the wizard closed: a sign-in left waiting still ends.
    connect(m_view, &WelcomeView::changed, this, [this] {
        // Events go first, so a new link or failure stands above the updated steps.
        reportEvents();
        if (m_open) render(false);
    });
}

TerminalWelcome::~TerminalWelcome() = default;

void TerminalWelcome::open(std::optional<MenuModel::Action> chosenBy) {
    const bool opening = !m_open;
    if (opening) {
        m_open = true;
        m_presenter.takeInput([this](const QString& line) { handleLine(line); });
    }
    // Forced, so asking for the wizard while it is already open prints the steps again even if
    // nothing changed.
    render(true);
    if (opening) m_view->appear();
    if (chosenBy == MenuModel::Action::signIn && !m_view->signedIn() && !m_view->signingIn())
        m_view->signIn();
}

void TerminalWelcome::close() {
    if (!m_open) return;
    // Cleared before disappear(), so a change signalled while the view goes away cannot print the
    // steps again.
    m_open = false;
    m_view->disappear();
    m_printed.clear();
    m_presenter.print(Texts::closed);
    m_presenter.releaseInput();
}

void TerminalWelcome::handleLine(const QString& line) {
    const QString typed = line.trimmed();
    if (typed.isEmpty()) return;
    bool isNumber = false;
    const int number = typed.toInt(&isNumber);
    // A word is tried as an item key, then as a presenter command, so a key wins over a command of
    // the same name. Keys must match exactly, including case. Digits too large for an int also
    // come this way, because toInt fails on them.
    if (!isNumber) {
        for (const Item& item : m_items) {
            if (item.key.isEmpty() || item.key != typed) continue;
            // Copied: running it may re-render and so replace the list.
            const std::function<void()> run = item.run;
            run();
            return;
        }
        if (m_presenter.runCommand(typed)) return;
    }
    const NumberedChoice::Result result =
        isNumber ? m_presenter.chooseNumber(number) : NumberedChoice::Result{};
    if (result.verdict == NumberedChoice::Verdict::stale) {
        m_presenter.print(tr("tarnix: the steps changed since they were printed, so %1 was not "
                             "taken: choose again")
                              .arg(number));
        // Forced, because the block may equal the last one printed and would otherwise be held
        // back just when a new choice is needed.
        render(true);
        return;
    }
    if (result.verdict != NumberedChoice::Verdict::chosen) {
        m_presenter.print(Texts::chooseNumber().arg(m_items.size()));
        return;
    }
    // Copied: running it may re-render and so replace the list.
    const std::function<void()> run = m_items.at(result.index).run;
    run();
}

// Compares the view with what the previous call saw and prints only the differences, so it can run
// on every change signal. Each remembered value is updated even when nothing is printed.
void TerminalWelcome::reportEvents() {
    const auto& prompt = m_view->pairPrompt();
    if (prompt && prompt != m_prompt) {
        const auto link = m_view->approvalLink();
        const QString shown = Text::printable(link ? link->toString(QUrl::FullyEncoded)
                                                   : prompt->url.toString(QUrl::FullyEncoded));
        // Link and code are filled in by one arg() call: an encoded link may hold "%2F", and a
        // second, chained arg() would put the code in place of its "%2".
        m_presenter.print(prompt->code.isEmpty()
                              ? Texts::signInNoCode().arg(shown)
                              : Texts::signInPrompt().arg(shown, Text::printable(prompt->code)));
    }
    m_prompt = prompt;

    // Only the step from signing in to not signing in is reported. It counts as success when there
    // is a session and no pairing error; otherwise the failure line is printed, with an empty
    // reason if the view gives none.
    if (m_signingIn && !m_view->signingIn()) {
        if (const auto& session = m_state.session(); session && !m_view->pairError())
            m_presenter.print(Texts::signedIn().arg(Text::printable(session->handle)));
        else
            m_presenter.print(Texts::signInFailed().arg(m_view->pairError().value_or(QString())));
    }
    m_signingIn = m_view->signingIn();

    const VenvBootstrapper::State& venv = m_view->venv().state();
    QString runtimeLine;
    if (venv.kind == VenvBootstrapper::State::Kind::running)
        runtimeLine = Texts::runtimeProgress().arg(Text::printable(venv.text));
    else if (venv.kind == VenvBootstrapper::State::Kind::failed)
        runtimeLine = Texts::runtimeFailed().arg(Text::printable(venv.text));
    if (!runtimeLine.isEmpty() && runtimeLine != m_runtimeLine) m_presenter.print(runtimeLine);
    // Also reset to empty when nothing runs or failed, so the same failure after a retry is
    // printed again.
    m_runtimeLine = runtimeLine;

    if (m_view->venvInstalled() && !m_runtimeInstalled)
        m_presenter.print(Texts::runtimeInstalled());
    m_runtimeInstalled = m_view->venvInstalled();
}

// Builds the choices open right now; an item's number is its position here plus one. Models carry
// no key and can be picked by number only.
QList<TerminalWelcome::Item> TerminalWelcome::items() const {
    WelcomeView* view = m_view;
    QList<Item> list;
    if (!view->signedIn() && !view->signingIn())
        list.append({view->signInButtonTitle(), [view] { view->signIn(); }, signInKey});
    if (view->signedIn() && view->modelMenuEnabled()) {
        for (const WelcomeView::MenuEntry& entry : view->modelMenu()) {
            // Left out rather than shown disabled, so every printed number can be chosen.
            if (!entry.enabled) continue;
            const QString nsid = entry.nsid;
            list.append(
                {Texts::addModel().arg(entry.title), [view, nsid] { view->chooseModel(nsid); }});
        }
        for (const QString& nsid : view->models())
            list.append({Texts::removeModel().arg(WelcomeView::shortLabel(nsid)),
                         [view, nsid] { view->removeModel(nsid); }});
    }
    const WelcomeView::RuntimeArea runtime = view->runtimeArea();
    if (runtime.kind == WelcomeView::RuntimeArea::Kind::install && runtime.installEnabled)
        list.append(
            {WelcomeView::Texts::installRuntime(), [view] { view->runBootstrap(); }, runtimeKey});
    if (runtime.kind == WelcomeView::RuntimeArea::Kind::failure)
        list.append(
            {WelcomeView::Texts::retryRuntime(), [view] { view->runBootstrap(); }, runtimeKey});
    if (view->serveButtonVisible() && view->serveButtonEnabled())
        list.append({view->serveButtonTitle(), [view] { view->startServing(); }, serveKey});
    // Added unconditionally, so the list is never empty and there is a way out in every state.
    list.append({view->footerButtonTitle(), [view] { view->finish(); }, closeKey});
    return list;
}

QString TerminalWelcome::block(const QList<Item>& list) const {
    QStringList lines{Texts::header, infoIndent + WelcomeView::Texts::title()};
    for (const WelcomeView::Step& step : m_view->steps()) {
        // Done wins over active when a step is both.
        const QString& mark = step.done ? doneMark : step.active ? activeMark : waitingMark;
        lines.append(QStringLiteral("    %1 %2. %3 \u2014 %4")
                         .arg(mark)
                         .arg(step.number)
                         .arg(step.title, Text::printable(step.description)));
    }
    // items() offers no sign-in while one is running, so the button's title appears here as a
    // plain status line.
    if (m_view->signingIn()) lines.append(infoIndent + m_view->signInButtonTitle());
    if (const auto error = m_view->pairError()) lines.append(infoIndent + *error);
    if (const auto error = m_view->modelsError())
        lines.append(infoIndent + Text::printable(*error));
    if (m_view->runtimeArea().kind == WelcomeView::RuntimeArea::Kind::progress)
        lines.append(infoIndent + Texts::installing());
    if (m_view->allDone()) lines.append(infoIndent + WelcomeView::Texts::allSet());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Item& item = list.at(i);
        QString line = QStringLiteral("  [%1] %2").arg(i + 1).arg(Text::printable(item.text));
        if (!item.key.isEmpty()) line += QStringLiteral("  (%1)").arg(item.key);
        lines.append(line);
    }
    return lines.join(u'\n');
}

void TerminalWelcome::render(bool force) {
    // Refreshed even if nothing gets printed, so the actions come from the view's current state.
    m_items = items();
    const QString text = block(m_items);
    if (!force && text == m_printed) return;
    m_printed = text;
    QStringList numbered;
    for (const Item& item : m_items)
        numbered.append(QStringLiteral("welcome: ") + item.text);
    // Must list the items in the order of m_items, since handleLine uses the index that comes back
    // to pick from it.
    m_presenter.printedNumbers(numbered);
    m_presenter.print(text);
}
