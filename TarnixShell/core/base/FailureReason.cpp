/*
 * Turns an agent's printed output and exit status into a kind of failure, then words it for the
 * owner. Classification is a case-insensitive search for known phrases, and output that matches
 * none stays an agent error. The sentence and the label are both chosen from that kind, and the
 * text is translated when asked for, not when the failure is read.
 */
#include "core/base/FailureReason.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// What agents and HTTP stacks print when no answer came back from the console.
const QStringList offlineMarks = {
    QStringLiteral("cannot reach"),
    QStringLiteral("can't reach"),
    QStringLiteral("could not reach"),
    QStringLiteral("connection refused"),
    QStringLiteral("network is unreachable"),
    QStringLiteral("no route to host"),
    QStringLiteral("host not found"),
    QStringLiteral("could not resolve"),
    QStringLiteral("name resolution"),
    QStringLiteral("timed out"),
    QStringLiteral("offline"),
};

// What they print when the console answered and said no.
const QStringList refusedMarks = {
    QStringLiteral("denied"),           QStringLiteral("refused"),      QStringLiteral("rejected"),
    QStringLiteral("forbidden"),        QStringLiteral("unauthorized"), QStringLiteral("expired"),
    QStringLiteral("console answered"), QStringLiteral("console said"), QStringLiteral("http 4"),
    QStringLiteral("http 5"),
};

bool mentions(const QString& text, const QStringList& marks) {
    for (const QString& mark : marks)
        if (text.contains(mark, Qt::CaseInsensitive)) return true;
    return false;
}

// Walks backwards past blank lines, so a trailing line feed does not hide the message; output of
// blank lines alone gives an empty text.
QString lastLine(const QString& output) {
    const QStringList lines = output.split(u'\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty()) return line;
    }
    return {};
}

} // namespace

// The whole output is searched, while the detail is just its last line. "cannot reach the console"
// followed by "giving up" is therefore offline with "giving up" as its detail.
FailureReason FailureReason::fromAgentOutput(int status, const QString& output) {
    FailureReason reason{Kind::agentError, lastLine(output), status};
    // Offline first: "connection refused" is no answer, not the console saying no.
    if (mentions(output, offlineMarks))
        reason.kind = Kind::offline;
    else if (mentions(output, refusedMarks))
        reason.kind = Kind::consoleRefused;
    return reason;
}

QString FailureReason::sentence() const {
    switch (kind) {
    case Kind::offline:
        return QCoreApplication::translate("FailureReason",
                                           "The console can't be reached \u2014 check this "
                                           "computer's connection, then try again.");
    case Kind::consoleRefused:
        // Without a detail the sentence ends early, instead of trailing off after the colon.
        if (detail.isEmpty())
            return QCoreApplication::translate("FailureReason", "The console refused.");
        return QCoreApplication::translate("FailureReason", "The console refused: %1").arg(detail);
    // Agent errors leave the switch and are worded below, where the exit status stands in for an
    // empty detail.
    case Kind::agentError:
        break;
    }
    if (detail.isEmpty())
        return QCoreApplication::translate("FailureReason", "The agent failed (exit %1).")
            .arg(status);
    return QCoreApplication::translate("FailureReason", "The agent reported an error: %1")
        .arg(detail);
}

QString FailureReason::label() const {
    switch (kind) {
    case Kind::offline:
        return QCoreApplication::translate("FailureReason", "offline");
    case Kind::consoleRefused:
        return QCoreApplication::translate("FailureReason", "the console refused");
    case Kind::agentError:
        break;
    }
    // The label carries neither detail nor exit status, so two different agent errors read the
    // same here.
    return QCoreApplication::translate("FailureReason", "agent error");
}
