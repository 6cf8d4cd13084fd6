#pragma once

#include "TempHome.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Writes a file below the test home and backdates it so that its age at `now` is `ageSeconds`
// (negative for a time in the future). The file is made beside the home's top and renamed into
// place, so a watcher of its folder sees it arrive once, already backdated.
inline void writeAged(const TempHome& home, const QString& relative, const QByteArray& content,
                      const QDateTime& now, qint64 ageSeconds) {
    const QString staged = QStringLiteral(".aged-") + QFileInfo(relative).fileName();
    home.write(staged, content);
    {
        QFile file(home.file(staged));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }
    const QString target = home.file(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    ASSERT_EQ(::rename(QFile::encodeName(home.file(staged)).constData(),
                       QFile::encodeName(target).constData()),
              0);
}
