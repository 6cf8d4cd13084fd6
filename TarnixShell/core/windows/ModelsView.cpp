/*
 * Joins the model manager, the runtime installer and the stored schedules into one state for the
 * view, and emits changed() when any of them moves. Adding and removing models goes straight to
 * the manager. Hour edits change m_schedules at once, are copied to m_pendingSchedules and wait
 * for the timer, which saves and then applies them. The runtime's presence is cached in
 * m_venvInstalled and renewed by recheckRuntime() when the view is shown and when a setup ends.
 */
#include "core/windows/ModelsView.h"

#include "core/base/Text.h"

#include <QPointer>
#include <QUrl>

ModelsView::ModelsView(ModelManager& manager, ApplySchedules applySchedules, VenvBootstrapper* venv,
                       ModelsViewPolicy policy, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_applySchedules(std::move(applySchedules))
    , m_venv(venv ? venv : new VenvBootstrapper(VenvBootstrapper::standardScriptPath(), this))
    , m_policy(policy)
    , m_venvInstalled(VenvBootstrapper::runtimeInstalled()) {
    m_scheduleTimer.setSingleShot(true);
    m_scheduleTimer.setInterval(m_policy.scheduleDebounce);
    connect(&m_scheduleTimer, &QTimer::timeout, this, [this] { saveAndApply(m_pendingSchedules); });
    connect(&m_manager, &ModelManager::changed, this, &ModelsView::changed);
    connect(m_venv, &VenvBootstrapper::stateChanged, this, [this] {
        // An install from anywhere (the wizard too) ends here: the banner follows the disk.
        if (!m_venv->state().isRunning()) recheckRuntime();
        emit changed();
    });
}

ModelsView::~ModelsView() {
    // An active timer means that the last edits are not stored yet. They are only saved here; the
    // apply callback is not run.
    if (m_scheduleTimer.isActive()) ModelManager::saveSchedules(m_pendingSchedules);
}

void ModelsView::recheckRuntime() {
    const bool installed = VenvBootstrapper::runtimeInstalled();
    // Several paths lead here after one setup, so an unchanged result must end quietly: one real
    // change gives one signal and at most one refresh.
    if (installed == m_venvInstalled) return;
    m_venvInstalled = installed;
    emit changed();
    if (installed) m_manager.refresh();
}

void ModelsView::setCustomNSID(const QString& text) {
    m_customNSID = text;
    emit changed();
}

bool ModelsView::customAddEnabled() const {
    return !m_manager.busy() && !Text::trimSpacesAndTabs(m_customNSID).isEmpty();
}

bool ModelsView::catalogAddEnabled(const QString& nsid) const {
    return !m_manager.busy() && !m_manager.models().contains(nsid);
}

ModelManager::Window ModelsView::window(const QString& nsid) const {
    const auto found = m_schedules.find(nsid);
    // A model without an entry gets the default window, but no entry is added: having one is what
    // gives a model its own hours.
    return found == m_schedules.end() ? ModelManager::Window{} : found->second;
}

QList<ModelsView::CatalogRow> ModelsView::catalogRows() const {
    const auto recommended = ModelManager::recommendedNSID();
    QList<CatalogRow> rows;
    for (const auto& entry : ModelManager::catalogForDevice()) {
        CatalogRow row;
        row.entry = entry;
        row.recommended = recommended == entry.nsid;
        row.note = ModelManager::fitNote(entry);
        // A model that does not fit is only dimmed; whether it can be added does not depend on the
        // fit.
        row.opacity = row.note.fits ? 1.0 : unfitOpacity;
        row.addEnabled = catalogAddEnabled(entry.nsid);
        rows.append(row);
    }
    return rows;
}

std::optional<QString> ModelsView::scheduleWarning() const {
    if (m_manager.models().isEmpty()) return std::nullopt;
    const auto warning = ModelManager::overprovisionWarning(m_manager.models(), m_schedules);
    if (!warning) return std::nullopt;
    return QStringLiteral("\u26a0 ") + *warning;
}

ModelsView::RuntimeBanner ModelsView::runtimeBanner() const {
    using Kind = VenvBootstrapper::State::Kind;
    // A runtime on disk hides the banner whatever state the last setup left behind.
    if (m_venvInstalled) return {};
    const auto& state = m_venv->state();
    switch (state.kind) {
    case Kind::running:
        return {RuntimeBanner::Kind::progress,
                tr("Setting up the Python runtime\u2026 %1").arg(state.text),
                {}};
    case Kind::failed:
        return {RuntimeBanner::Kind::failure, state.text, tr("Retry runtime setup")};
    case Kind::idle:
    case Kind::done:
        // A setup that is done while no runtime was found on disk ends up with the offer again.
        break;
    }
    return {RuntimeBanner::Kind::offer,
            tr("Real models need a one-time Python runtime (~280MB). Until it's "
               "installed the agent serves the stub engine only."),
            tr("Set up real-model runtime")};
}

QString ModelsView::hubLinkText() {
    const QUrl hub(hubUrl);
    // Without its scheme the address still begins with two slashes, which mid(2) cuts off.
    return hub.toString(QUrl::RemoveScheme).mid(2);
}

void ModelsView::shown() {
    recheckRuntime();
    // Edits still waiting for their save are newer than what is stored.
    m_schedules = m_scheduleTimer.isActive() ? m_pendingSchedules : ModelManager::loadSchedules();
    emit changed();
    m_manager.refresh();
}

void ModelsView::addCustom() {
    const QString nsid = Text::trimSpacesAndTabs(m_customNSID);
    if (nsid.isEmpty()) return;
    // The trimmed text was copied above, so the field can be emptied before the add starts.
    setCustomNSID(QString());
    m_manager.add(nsid);
}

void ModelsView::addFromCatalog(const QString& nsid) {
    m_manager.add(nsid);
}

void ModelsView::remove(const QString& nsid) {
    m_manager.remove(nsid);
}

void ModelsView::setCustomHours(const QString& nsid, bool on) {
    // Switching on stores the default window, replacing any hours the model had; switching off
    // erases the entry, so the model is always on again.
    if (on)
        m_schedules[nsid] = ModelManager::Window{};
    else
        m_schedules.erase(nsid);
    scheduleChanged();
}

void ModelsView::setHour(const QString& nsid, bool isStart, int hour) {
    // Starts from the window on display, so the first hour picked for a model without an entry
    // stores the default for the other end too.
    ModelManager::Window updated = window(nsid);
    (isStart ? updated.start : updated.end) = hour;
    m_schedules[nsid] = updated;
    scheduleChanged();
}

// A burst of edits saves and applies once, with the last state, after the quiet period.
void ModelsView::scheduleChanged() {
    m_pendingSchedules = m_schedules;
    // Starting a running timer begins its interval anew, so the wait counts from the last edit.
    m_scheduleTimer.start();
    emit changed();
}

QCoro::Task<> ModelsView::saveAndApply(Schedules schedules) {
    // Saving comes first because the callback pushes what is stored. Without a callback the hours
    // are saved and nothing more.
    ModelManager::saveSchedules(schedules);
    if (m_applySchedules) co_await m_applySchedules();
}

void ModelsView::runBootstrap() {
    bootstrap();
}

QCoro::Task<> ModelsView::bootstrap() {
    QPointer self(this);
    co_await m_venv->bootstrap();
    // The view can be destroyed during the setup; the guarded pointer is then null, and touching a
    // member would be use after free.
    if (!self) co_return;
    recheckRuntime();
}
