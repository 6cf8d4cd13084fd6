#include "ui/TrayPresenter.h"

#include "core/menubar/StatusIcon.h"
#include "platform/Bundle.h"
#include "ui/BrandMark.h"
#include "ui/NamedIcon.h"
#include "ui/StatusIconSet.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>
#include <utility>
#include <vector>

namespace {

// Rows of the same kinds and actions in the same order: only their texts can differ.
bool sameRows(const MenuModel& a, const MenuModel& b) {
    if (a.entries.size() != b.entries.size()) return false;
    for (qsizetype i = 0; i < a.entries.size(); ++i) {
        if (a.entries[i].kind != b.entries[i].kind || a.entries[i].action != b.entries[i].action)
            return false;
    }
    return true;
}

// Invisible, and never a letter: Qt's first-"&" conversion lands on it.
constexpr QChar wordJoiner(0x2060);

} // namespace

TrayPresenter::IconTheme TrayPresenter::IconTheme::installed() {
    const QString share = Bundle::prefix() + QStringLiteral("/share");
    const QStringList dataDirs =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const bool onDataPath = std::any_of(dataDirs.begin(), dataDirs.end(), [&](const QString& d) {
        return QDir::cleanPath(d) == QDir::cleanPath(share);
    });
    return {share + QStringLiteral("/icons/hicolor"), onDataPath};
}

TrayPresenter::TrayPresenter(QObject* parent, TrayMenuPolicy policy, Protocol protocol,
                             IconTheme theme)
    : DesktopPresenter(parent)
    , m_protocol(protocol)
    , m_theme(std::move(theme))
    , m_holdLimit(new QTimer(this)) {
    m_tray.setToolTip(MenuModel().tooltip());
    // Panels follow the desktop's theme: a light theme turned dark needs a light mark.
    qApp->installEventFilter(this);
    // A plain click means the same on every host, whatever menu it would draw itself.
    connect(&m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger) handle(MenuModel::Action::openMainWindow);
            });
    m_holdLimit->setSingleShot(true);
    m_holdLimit->setInterval(policy.longestHold);
    connect(m_holdLimit, &QTimer::timeout, this, &TrayPresenter::menuClosed);
}

QString TrayPresenter::menuLabel(const QString& text, bool overDBus) {
    QString label = text;
    label.replace(u'&', QStringLiteral("&&"));
    if (!overDBus) return label;
    label = text;
    label.replace(u'_', QStringLiteral("__"));
    // Every "&" but the first reaches the host as it is; the first becomes an access-key
    // marker, so it is spent on an invisible character ahead of the text.
    if (label.contains(u'&')) label.prepend(QString(u'&') + wordJoiner);
    return label;
}

TrayPresenter::~TrayPresenter() {
    delete m_menu;
}

bool TrayPresenter::eventFilter(QObject* watched, QEvent* event) {
    // A theme change reaches every window and widget: one redraw after them all.
    const auto type = event->type();
    if ((type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange) && m_icon &&
        !m_redrawQueued) {
        m_redrawQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_redrawQueued = false;
            renderIcon();
        });
    }
    return QObject::eventFilter(watched, event);
}

void TrayPresenter::showIcon(IconState state, bool phase) {
    m_icon = {state, phase};
    renderIcon();
    // Shown with its first icon: a tray entry without one is refused.
    if (!m_tray.isVisible()) m_tray.show();
}

// Setting the icon repaints it in the panel, or ships its name and pixmaps to a
// StatusNotifierItem host over D-Bus: only an icon that differs from the one shown is set.
void TrayPresenter::renderIcon() {
    const auto [state, phase] = *m_icon;
    const StatusIcon frame = StatusIcon::forState(state, phase);
    // An XEmbed tray shows the pixmap over a panel whose colour the palette does not know.
    const QIcon& drawn =
        m_protocol == Protocol::xembed
            ? m_frames.icon(frame, Qt::white, QColor(Qt::black))
            : m_frames.icon(frame, BrandMark::panelInk(QGuiApplication::palette()));
    const QString name = m_protocol == Protocol::xembed ? QString() : iconName(state, phase);
    const std::pair shown{drawn.cacheKey(), name};
    if (m_shown == shown) return;
    m_shown = shown;
    m_tray.setIcon(name.isEmpty() ? drawn : NamedIcon::make(drawn, name));
}

// By theme name, the symbolic icon, so the panel inks it in its own theme's colours. By path
// (the set outside the desktop's data folders) panels load the file as it stands: the colour
// icon then, outlined for any panel. Only a name that resolves, since some panels show nothing
// for one they cannot find.
QString TrayPresenter::iconName(IconState state, bool phase) const {
    if (!m_theme.onDataPath)
        return StatusIconSet::colourFile(m_theme.hicolor, state, phase).value_or(QString());
    return StatusIconSet::symbolicFile(m_theme.hicolor, state, phase)
               ? StatusIconSet::name(state, phase, true)
               : QString();
}

void TrayPresenter::showMenu(const MenuModel& model) {
    // Each new tooltip is a signal to the host, which reads the item again.
    if (m_tray.toolTip() != model.tooltip()) m_tray.setToolTip(model.tooltip());
    // One menu for the icon's life, refilled in place: a panel reads it over D-Bus, and Qt frees
    // a replaced menu's D-Bus adaptor while calls already queued for it still use it.
    if (!m_menu) {
        m_menu = new QMenu;
        m_tray.setContextMenu(m_menu);
        connect(m_menu, &QMenu::aboutToShow, this, &TrayPresenter::menuOpening);
        connect(m_menu, &QMenu::aboutToHide, this, &TrayPresenter::menuClosed);
        // A chosen entry closes the menu on every host, said or not.
        connect(m_menu, &QMenu::triggered, this, &TrayPresenter::menuClosed, Qt::QueuedConnection);
    }
    if (m_model && sameRows(*m_model, model)) {
        m_held.reset();
        relabelMenu(model);
        return;
    }
    // Rows that come or go while the owner has the menu open would move the one under the
    // pointer: they wait until it closes.
    if (m_menuOpen && m_model) {
        m_held = model;
        if (!m_holdLimit->isActive()) m_holdLimit->start();
        return;
    }
    rebuildMenu(model);
}

// A host also asks this when it reads the menu ahead, with no word of its closing after
// (GNOME's AppIndicator): whatever it was held for is shown as it opens, never a stale menu.
void TrayPresenter::menuOpening() {
    menuClosed();
    m_menuOpen = true;
}

void TrayPresenter::menuClosed() {
    m_menuOpen = false;
    m_holdLimit->stop();
    if (!m_held) return;
    const MenuModel held = *std::exchange(m_held, std::nullopt);
    rebuildMenu(held);
}

bool TrayPresenter::overDBus() const {
    return m_menu && m_menu->platformMenu();
}

// Only a text that changed is set: each change is a LayoutUpdated to the host.
void TrayPresenter::relabelMenu(const MenuModel& model) {
    m_model = model;
    const QList<QAction*> actions = m_menu->actions();
    for (qsizetype i = 0; i < model.entries.size() && i < actions.size(); ++i) {
        const QString label = menuLabel(model.entries[i].text, overDBus());
        if (model.entries[i].kind != MenuModel::Entry::Kind::separator &&
            actions[i]->text() != label)
            actions[i]->setText(label);
    }
}

// Each row added or removed is a LayoutUpdated to a dbusmenu host, which then reads the menu
// again: rows of the same kind and action keep their places, only those that come or go are
// added or removed, and the kept rows take their new texts in place.
void TrayPresenter::rebuildMenu(const MenuModel& model) {
    const QList<MenuModel::Entry> old = m_model ? m_model->entries : QList<MenuModel::Entry>();
    const QList<MenuModel::Entry>& wanted = model.entries;
    // A row can stay where the new one has its kind and action; one that also keeps its text
    // counts double, so that a row put between two others moves none of them.
    const auto worth = [&](qsizetype i, qsizetype j) {
        if (old[i].kind != wanted[j].kind || old[i].action != wanted[j].action) return 0;
        return old[i].text == wanted[j].text ? 2 : 1;
    };
    // kept[i][j]: the most that old[i..] and wanted[j..] can keep, in order.
    std::vector<std::vector<int>> kept(old.size() + 1, std::vector<int>(wanted.size() + 1, 0));
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        for (qsizetype j = wanted.size() - 1; j >= 0; --j) {
            const int w = worth(i, j);
            kept[i][j] = std::max({kept[i + 1][j], kept[i][j + 1], w ? w + kept[i + 1][j + 1] : 0});
        }
    }
    const QList<QAction*> actions = m_menu->actions();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < old.size() || j < wanted.size()) {
        const bool both = i < old.size() && j < wanted.size();
        if (both && worth(i, j) && kept[i][j] == worth(i, j) + kept[i + 1][j + 1]) {
            ++i;
            ++j;
        } else if (j == wanted.size() || (i < old.size() && kept[i][j] == kept[i + 1][j])) {
            // The entry being chosen may be what brought this change: it goes later.
            m_menu->removeAction(actions[i]);
            actions[i]->deleteLater();
            ++i;
        } else {
            m_menu->insertAction(i < old.size() ? actions[i] : nullptr, makeAction(wanted[j]));
            ++j;
        }
    }
    relabelMenu(model);
}

QAction* TrayPresenter::makeAction(const MenuModel::Entry& entry) {
    auto* action = new QAction(menuLabel(entry.text, overDBus()), m_menu);
    switch (entry.kind) {
    case MenuModel::Entry::Kind::info:
        action->setEnabled(false);
        break;
    case MenuModel::Entry::Kind::action: {
        const MenuModel::Action chosen = *entry.action;
        connect(action, &QAction::triggered, this, [this, chosen] { handle(chosen); });
        break;
    }
    case MenuModel::Entry::Kind::separator:
        action->setSeparator(true);
        break;
    }
    return action;
}
