/*
 * Waits for a tray host to appear, then creates the tray presenter and switches the shared
 * presenter over to it. This happens once: while m_tray is set, later appearances change nothing.
 */
#include "ui/LateTray.h"

#include "core/menubar/SwitchingPresenter.h"
#include "platform/SystemLog.h"
#include "platform/TrayAvailability.h"
#include "ui/TrayPresenter.h"

LateTray::LateTray(TrayAvailability& availability, SwitchingPresenter& presenter, SetUp setUp,
                   QObject* parent)
    : QObject(parent)
    , m_availability(availability)
    , m_presenter(presenter)
    , m_setUp(std::move(setUp)) {
    connect(&availability, &TrayAvailability::appeared, this, &LateTray::moveToTray);
}

LateTray::~LateTray() = default;

void LateTray::moveToTray() {
    if (m_tray) return;
    SystemLog::log("tarnix: a tray host appeared; the status menu moves to it");
    m_tray = std::make_unique<TrayPresenter>(nullptr, TrayMenuPolicy{},
                                             m_availability.statusNotifierHost()
                                                 ? TrayPresenter::Protocol::statusNotifier
                                                 : TrayPresenter::Protocol::xembed);
    // The set-up runs before the switch, so what takes over is ready; movedToTray comes last, when
    // tray() is already set.
    m_presenter.switchTo(m_setUp ? m_setUp(*m_tray) : *m_tray);
    emit movedToTray();
}
