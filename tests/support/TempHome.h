#pragma once

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

// A private home for one test: HOME and the XDG folders point into a temporary directory for
// the test's lifetime, so nothing reads or writes the real user's files. Restores the
// previous environment and the default tool paths when it goes.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

    // Writes a file below the home, creating its folders.
    void write(const QString& relative, const QByteArray& content) const;
    QByteArray read(const QString& relative) const;
    // Writes an executable shell script below the home and returns its absolute path.
    QString script(const QString& relative, const QByteArray& body) const;

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};
