#pragma once

#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QFile>

// Writes a file below the test home and backdates it so that its age at `now` is `ageSeconds`
// (negative for a time in the future).
inline void writeAged(const TempHome& home, const QString& relative, const QByteArray& content,
                      const QDateTime& now, qint64 ageSeconds) {
    home.write(relative, content);
    QFile file(home.file(relative));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}
