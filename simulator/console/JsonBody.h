#pragma once

#include <optional>
#include <QJsonObject>
#include <QString>
#include <string>

// A request body that must be one JSON object, read field by field. The first problem found
// (not an object, a required field missing, a field of the wrong type) is kept in error().
class JsonBody {
public:
    static JsonBody parse(const std::string& text);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool has(const char* key) const;

    std::optional<QString> text(const char* key, bool required = false);
    std::optional<qint64> integer(const char* key, bool required = false);
    std::optional<bool> boolean(const char* key, bool required = false);

private:
    bool present(const char* key, bool required);
    void fail(const QString& error);

    QJsonObject m_object;
    QString m_error;
};
