#pragma once

#include "platform/NoticeSink.h"

#include <memory>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QDBusConnection;

// A picture as the notification protocol's image-data hint carries it: rows of 8-bit RGBA.
struct NoticeImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    QByteArray rgba;
};

// Notices through org.freedesktop.Notifications. The call is asynchronous: a desktop without
// a notification server costs one log line, however many notices follow, until a notice gets
// through again. Bodies are plain text, escaped wherever the server reads markup; a click on a
// notice reports its subject.
class DesktopNotifier : public QObject, public NoticeSink {
    Q_OBJECT
public:
    // On the session bus.
    explicit DesktopNotifier(QObject* parent = nullptr);
    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // What every notice shows: an icon name that the desktop's theme resolves (or none), and
    // the picture itself, which needs no installed icon at all.
    void setIcon(const QString& themeName, const NoticeImage& image);

    void notify(const DesktopNotice& notice) override;

signals:
    // The owner clicked a notice of this run.
    void opened(DesktopNotice::Subject subject);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void send(const DesktopNotice& notice, bool bodyMarkup);
    void noteFailure(const QString& why);

    std::unique_ptr<QDBusConnection> m_bus;
    QString m_iconName;
    NoticeImage m_image;
    // The notices on screen that a click can still open, by the server's id.
    QHash<uint, DesktopNotice::Subject> m_shown;
    bool m_failureLogged = false;
};
