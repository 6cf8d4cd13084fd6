// The floor for idling while serving: a Qt program that only wakes once a second. With
// --tray it shows a tray icon and alternates two frames drawn once at start, the least a
// tray whose dot pulses every second can do; without, it only runs a one-second timer, as
// the terminal's heartbeat would. Nothing else: no files, no network, no menu rebuilds.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

QIcon frame(qreal radius) {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2e, 0xa0, 0x43));
    painter.drawEllipse(QPointF(9, 9), radius, radius);
    return QIcon(pixmap);
}

int tray(int argc, char** argv) {
    QApplication app(argc, argv);
    const QIcon full = frame(6);
    const QIcon reduced = frame(4);
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    QSystemTrayIcon icon(full);
    icon.setContextMenu(&menu);
    icon.show();
    bool phase = false;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        phase = !phase;
        icon.setIcon(phase ? full : reduced);
    });
    beat.start(1000);
    return app.exec();
}

int timerOnly(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [] {});
    beat.start(1000);
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--tray") == 0) return tray(argc, argv);
    }
    return timerOnly(argc, argv);
}
