#pragma once

#include <QProcess>
#include <QString>

// An X server of the test's own on a display number it picks itself, stopped with the fixture.
// It keeps what clients set on the root window (a work area, say) after they leave.
class Xvfb {
public:
    // `screen` as Xvfb takes it: "1280x800x24".
    explicit Xvfb(const QString& screen = QStringLiteral("800x600x24"));
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start.
    QString display() const { return m_display; }

    // What `xwininfo -root -tree` prints of the display's windows; empty when it cannot.
    static QString windowTree(const QString& display);

private:
    QProcess m_process;
    QString m_display;
};
