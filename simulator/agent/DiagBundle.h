#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// `agent diag`: a gzip-compressed tar of the agent's state under ~/.tarnix, for bug reports.
// Secrets stay out: the session's API key is masked, links are not followed, the Python
// runtime and earlier bundles are left out, and large logs keep only their tail.
class DiagBundle {
public:
    static int run();

    // Writes a new bundle and returns its absolute path, or an error text.
    struct Result {
        QString path;
        QString error;
    };
    static Result write();

private:
    struct Entry {
        QString name;
        QByteArray content;
    };
    static QList<Entry> collect();
    static bool writeArchive(const QString& path, const QList<Entry>& entries, QString& error);
};
