/*
 * Builds small zip archives at or beyond the extraction limits, or holding special files, and
 * checks which of them are accepted. One table drives it all: each case writes its archive into a
 * fresh home, may have one entry's type rewritten in place, and is then extracted into a staging
 * folder. An accepted archive may leave only folders, plain files and links there, and a refused
 * one must leave the home's listing as it was.
 */
#include "core/maintenance/ArchiveExtractor.h"

#include "BundleFixture.h"
#include "TempHome.h"
#include "ZipWriter.h"

#include <archive_entry.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

using BundleFixture::readFile;
using BundleFixture::tree;

namespace {

constexpr qint64 kib = 1024;

// Small enough that each case builds its archive in memory in a moment.
const ArchiveExtractor::Limits limits{
    .maxExpandedBytes = 256 * kib, .maxExpansionRatio = 20, .maxEntries = 8};

// The fixed seed gives the same bytes on every run. Random bytes hardly compress, so such an
// archive stays near a ratio of 1 and the byte cap can be tested without meeting the ratio limit.
QByteArray noise(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (char& byte : bytes)
        byte = char(gen.generate() & 0xff);
    return bytes;
}

// libarchive writes no special files into a zip, but reads their type from the Unix mode in a
// central directory record's external attributes: rewrite that of `name`.
void retype(const QString& zip, const QByteArray& name, quint16 type) {
    QByteArray bytes = readFile(zip);
    const QByteArray signature("PK\x01\x02", 4);
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1)) {
        // Within a central directory record the name's length is at offset 28 and the name itself
        // at 46. The external attributes start at 38 and hold the Unix mode in their upper half,
        // hence the write at 40.
        const auto nameLength = qFromLittleEndian<quint16>(bytes.constData() + at + 28);
        if (bytes.mid(at + 46, nameLength) != name) continue;
        // Two bytes are overwritten in place, so no offset stored in the archive changes.
        qToLittleEndian<quint16>(type | 0644, bytes.data() + at + 40);
        BundleFixture::writeFile(zip, bytes);
        return;
    }
    FAIL() << "no central directory record for " << name.constData();
}

// Whatever below `root` is neither a folder, a plain file nor a link.
QStringList specialFiles(const QString& root) {
    QStringList found;
    for (const QString& path : tree(root)) {
        // symlink_status looks at the link itself, so a link is not judged by what it points to.
        const auto type =
            std::filesystem::symlink_status(QFile::encodeName(root + '/' + path).toStdString())
                .type();
        if (type != std::filesystem::file_type::directory &&
            type != std::filesystem::file_type::regular &&
            type != std::filesystem::file_type::symlink)
            found.append(path);
    }
    return found;
}

using Build = std::function<void(ZipWriter&)>;

TEST(ArchiveExtractor, RefusesArchivesBeyondTheLimitsAndLeavesNothing) {
    // A retypeTo of 0 leaves the archive as written. Cases that set it must name their entry
    // app/node, the name the loop passes to retype.
    struct Case {
        const char* name;
        Build build;
        bool accepted;
        quint16 retypeTo = 0;
    };
    // The limits are inclusive: exactly 256 KiB and exactly 8 entries pass. The 200 KiB of zeros
    // are below the byte cap, so it is the ratio of 20 that refuses them.
    const Case cases[] = {
        {"an ordinary tree",
         [](ZipWriter& z) {
             z.addDirectory("app/");
             z.addFile("app/bin", noise(100 * kib), true);
             z.addFile("app/notes.txt", "hello\n");
             z.addSymlink("app/link", "bin");
         },
         true},
        {"data exactly at the byte cap",
         [](ZipWriter& z) {
             z.addFile("a", noise(128 * kib));
             z.addFile("b", noise(128 * kib));
         },
         true},
        {"data one byte over the cap across entries",
         [](ZipWriter& z) {
             // Each file alone is well below the cap; only the running total, 256 KiB and one
             // byte, exceeds it.
             z.addFile("a", noise(128 * kib));
             z.addFile("b", noise(128 * kib + 1));
         },
         false},
        {"zeros far beyond the expansion ratio",
         [](ZipWriter& z) { z.addFile("zeros", QByteArray(200 * kib, '\0')); }, false},
        {"entries up to the cap",
         [](ZipWriter& z) {
             for (int i = 0; i < 8; ++i)
                 z.addFile(QStringLiteral("f%1").arg(i), "x");
         },
         true},
        {"one entry too many",
         [](ZipWriter& z) {
             for (int i = 0; i < 9; ++i)
                 z.addFile(QStringLiteral("f%1").arg(i), "x");
         },
         false},
        // libarchive's zip reader turns this one into a plain file by itself.
        {"a FIFO", [](ZipWriter& z) { z.addFile("app/node", "x"); }, true, AE_IFIFO},
        {"a character device", [](ZipWriter& z) { z.addFile("app/node", "x"); }, false, AE_IFCHR},
        {"a block device", [](ZipWriter& z) { z.addFile("app/node", "x"); }, false, AE_IFBLK},
        {"a socket", [](ZipWriter& z) { z.addFile("app/node", "x"); }, false, AE_IFSOCK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString zip = home.file("update.zip");
        {
            // The writer is closed and gone before the archive is patched or read, because a zip's
            // central directory comes at its end.
            ZipWriter writer(zip);
            c.build(writer);
            ASSERT_TRUE(writer.close());
        }
        if (c.retypeTo) retype(zip, "app/node", c.retypeTo);
        // Taken after the archive is in place, so the comparison below also shows that a refusal
        // does not remove it.
        const QStringList before = tree(home.path());

        const QString destination = home.file("staging");
        EXPECT_EQ(ArchiveExtractor::extract(zip, destination, limits), c.accepted);
        if (c.accepted) {
            EXPECT_FALSE(tree(destination).isEmpty());
            EXPECT_EQ(specialFiles(destination), QStringList());
        } else {
            EXPECT_FALSE(QFile::exists(destination));
            // The whole home is compared, so a temporary folder left beside the destination would
            // show as well.
            EXPECT_EQ(tree(home.path()), before);
        }
    }
}

} // namespace
