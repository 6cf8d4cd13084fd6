/*
 * Runs an X server as a child process for as long as the object lives. The constructor blocks
 * until the server has told its display number or has ended.
 */
#include "Xvfb.h"

#include "RunTask.h"

namespace {

constexpr int stopTimeoutMs = 5000;

} // namespace

Xvfb::Xvfb(const QString& screen) {
    m_process.start(QStringLiteral("/usr/bin/Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), screen, QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-noreset")});
    // A server that fails to start ends this wait at once instead of using up the ten seconds.
    waitUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; });
    const QByteArray number = m_process.readLine().trimmed();
    // "99" becomes ":99"; with no line read the display stays empty.
    if (!number.isEmpty()) m_display = QStringLiteral(":") + QString::fromLatin1(number);
}

Xvfb::~Xvfb() {
    m_process.terminate();
    if (!m_process.waitForFinished(stopTimeoutMs)) m_process.kill();
    // Collects the process after a kill; returns at once when it has already ended.
    m_process.waitForFinished(stopTimeoutMs);
}

QString Xvfb::windowTree(const QString& display) {
    QProcess tree;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tree.setProcessEnvironment(env);
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!tree.waitForFinished(5000)) return {};
    return QString::fromUtf8(tree.readAllStandardOutput());
}
