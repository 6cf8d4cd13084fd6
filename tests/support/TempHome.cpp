/*
 * Points the process's environment at a temporary folder and puts it back afterwards. The
 * environment belongs to the whole process, so homes that overlap must be destroyed in reverse
 * order, and child processes started meanwhile inherit the changed values.
 */
#include "TempHome.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// What is saved and restored: a variable the constructor changes must be listed here, or its
// change outlives the test.
const char* const variables[] = {"HOME",           "XDG_CONFIG_HOME",    "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",    "XDG_STATE_HOME",
                                 "TARNIX_PROVIDER_BIN"};
}

TempHome::TempHome() {
    EXPECT_TRUE(m_dir.isValid());
    for (const char* name : variables) {
        // Unset and set-but-empty are kept apart, so the destructor can restore either exactly.
        m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                        : std::nullopt;
    }
    const QByteArray home = QFile::encodeName(m_dir.path());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
    // The XDG rules want the runtime folder open to its owner only, whatever the umask gave it.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home + "/run");
    qunsetenv("TARNIX_PROVIDER_BIN");
}

TempHome::~TempHome() {
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    Paths::setTools(ToolPaths{});
}

void TempHome::write(const QString& relative, const QByteArray& content) const {
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    // ASSERT_TRUE returns from the function without a value, so write() has to stay void.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    out.write(content);
}

QByteArray TempHome::read(const QString& relative) const {
    QFile in(file(relative));
    // A file that cannot be opened reads the same as an empty one.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString TempHome::script(const QString& relative, const QByteArray& body) const {
    write(relative, "#!/bin/sh\n" + body);
    const QString path = file(relative);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
