#include "platform/SystemLog.h"

#include <cstdio>
#include <QMutex>
#include <syslog.h>

namespace {

QMutex sinkMutex;
SystemLog::Sink currentSink;

QString render(QChar conversion, int precision, const QVariant& value) {
    switch (conversion.unicode()) {
    case 'd':
        return QString::number(value.toLongLong());
    case 'f':
        return QString::number(value.toDouble(), 'f', precision < 0 ? 6 : precision);
    default:
        return value.toString();
    }
}

} // namespace

QString SystemLog::formatLine(const char* format, const QVariantList& args) {
    const QString text = QString::fromUtf8(format);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        qsizetype j = i + 1;
        if (text[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        int precision = -1;
        if (text[j] == u'.') {
            qsizetype k = j + 1;
            while (k < text.size() && text[k].isDigit())
                ++k;
            precision = text.mid(j + 1, k - j - 1).toInt();
            j = k;
        }
        if (j >= text.size()) {
            out += text.mid(i);
            break;
        }
        out += next < args.size() ? render(text[j], precision, args[next]) : QString();
        ++next;
        i = j;
    }
    return out;
}

void SystemLog::write(const QString& line) {
    {
        QMutexLocker lock(&sinkMutex);
        if (currentSink) {
            currentSink(line);
            return;
        }
    }
    const QByteArray bytes = line.toUtf8();
    syslog(LOG_NOTICE, "%s", bytes.constData());
    std::fprintf(stderr, "%s\n", bytes.constData());
}

void SystemLog::setSink(Sink sink) {
    QMutexLocker lock(&sinkMutex);
    currentSink = std::move(sink);
}
