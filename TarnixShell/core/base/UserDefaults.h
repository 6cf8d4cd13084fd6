#pragma once

#include <functional>
#include <optional>
#include <QJsonObject>
#include <QString>

// The typed per-user settings store: one JSON document in which numbers, Booleans and texts
// keep their types. Every read goes to the file (a stat decides whether the last parse is
// still good); every write re-reads and replaces the whole document under a lock file and
// renames a temporary file into place, so concurrent writers lose nothing and a reader never
// sees half a file. A key of the wrong type reads as missing. A document that cannot be read
// or parsed reads as empty and is never replaced: the next write moves it aside for the owner
// (TarnixShell.json.broken-<UTC time>) and starts from defaults. A write that fails part-way
// reports failure and leaves the previous document in place.
class UserDefaults {
public:
    explicit UserDefaults(QString filePath = standardPath());

    // $XDG_CONFIG_HOME/tarnix/TarnixShell.json
    static QString standardPath();
    // A settings file larger than this is not a settings file.
    static constexpr qint64 maxFileBytes = 1024 * 1024;
    const QString& filePath() const { return m_path; }

    bool contains(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    // Only a number that converts to a signed 64-bit integer without loss; "9" is not one.
    std::optional<qint64> wholeNumber(const QString& key) const;
    std::optional<QString> text(const QString& key) const;

    bool setBoolean(const QString& key, bool value);
    bool setWholeNumber(const QString& key, qint64 value);
    bool setText(const QString& key, const QString& value);
    bool remove(const QString& key);
    // Several keys in one write: each write is locked, flushed to disk and renamed into place.
    bool setValues(const QJsonObject& values);

    QJsonObject snapshot() const;

private:
    bool update(const std::function<void(QJsonObject&)>& change);

    QString m_path;
};
