#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Reads standard input line by line on the main thread, without blocking it.
class StdinLines : public QObject {
    Q_OBJECT
public:
    explicit StdinLines(QObject* parent = nullptr);

signals:
    void line(const QString& text);
    void ended();

private:
    void readAvailable();

    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
};
