/*
 * Writes the whole icon set into a temporary folder and checks the files against what the set says
 * it contains, then measures how well the colour icons stand out on panels of many colours.
 * StatusIconSet::entries() drives the loops, so a new state or phase is covered without new code,
 * apart from the fixed totals. An empty result from write means success, and the last test forces
 * the opposite.
 */
#include "ui/StatusIconSet.h"

#include "core/menubar/StatusIcon.h"
#include "ui/Contrast.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The colour the icon's ink reads as most against a panel: the pixel of the composite that
// differs most from the panel colour.
double bestContrast(const QImage& icon, QRgb panel) {
    // The target has no alpha, so transparent parts of the icon show the panel and compare as
    // contrast 1, while soft edges count as blended.
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(QColor(panel));
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the pixels are read.
    QPainter(&shown).drawImage(0, 0, icon);
    // 1 is the lowest contrast there is, the one between equal colours, so an icon that leaves no
    // trace on the panel returns 1.
    double best = 1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            best = std::max(best, Contrast::ratio(shown.pixelColor(x, y), QColor(panel)));
    return best;
}

} // namespace

TEST(StatusIconSet, EveryStateHasItsIconsInEverySizeAndASymbolicOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hicolor = dir.filePath("hicolor");
    EXPECT_TRUE(StatusIconSet::write(hicolor).isEmpty());

    QSet<QString> names;
    int pulsing = 0;
    for (const auto& [state, phase] : StatusIconSet::entries()) {
        const QString name = StatusIconSet::name(state, phase, false);
        const QString symbolic = StatusIconSet::name(state, phase, true);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(symbolic.endsWith("-symbolic")) << "hosts recolour by this suffix";
        EXPECT_FALSE(names.contains(name));
        names.insert(name);
        // Counts the entries with a false phase, the dim beats, which come to 3 of the 8 entries.
        pulsing += !phase;
        for (const int size : StatusIconSet::pixelSizes) {
            // For size 22 the path is 22x22/status/ and the name under the hicolor folder. A
            // missing or broken file loads as a null image of size 0 by 0, so the size check
            // covers existence too.
            const QImage png(
                QStringLiteral("%1/%2x%2/status/%3.png").arg(hicolor).arg(size).arg(name));
            EXPECT_EQ(png.size(), QSize(size, size));
        }
        EXPECT_TRUE(QFile::exists(hicolor + "/scalable/status/" + name + ".svg"));
        const auto file = StatusIconSet::symbolicFile(hicolor, state, phase);
        ASSERT_TRUE(file);
        QFile svg(*file);
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        EXPECT_TRUE(text.contains("class=\"ColorScheme-Text\"")) << "KDE's text colour";
        EXPECT_TRUE(text.contains("<path")) << "GTK recolours paths";
        const StatusIcon icon = StatusIcon::forState(state, phase);
        // The circle is the state's coloured dot: a template icon must not have one, and any other
        // icon must.
        EXPECT_EQ(text.contains("<circle"), !icon.isTemplate());
    }
    EXPECT_EQ(names.size(), 5 + 3) << "five states, three of them with a dim beat";
    EXPECT_EQ(pulsing, 3);
    EXPECT_NE(StatusIconSet::name(IconState::plain, false, true),
              StatusIconSet::name(IconState::serving, true, true));
    EXPECT_EQ(StatusIconSet::name(IconState::paused, false, true),
              StatusIconSet::name(IconState::paused, true, true))
        << "a still mark has no dim beat";
    const struct {
        IconState state;
        const char* classes;
    } dots[] = {{IconState::serving, "success ColorScheme-PositiveText"},
                {IconState::alert, "error ColorScheme-NegativeText"},
                {IconState::attention, "warning ColorScheme-NeutralText"}};
    for (const auto& dot : dots)
        EXPECT_TRUE(StatusIconSet::symbolicSvg(dot.state, true).contains(dot.classes));

    for (const int size : StatusIconSet::appIconSizes)
        EXPECT_EQ(
            QImage(QStringLiteral("%1/%2x%2/apps/dev.tarnix.Shell.png").arg(hicolor).arg(size))
                .size(),
            QSize(size, size));
    EXPECT_TRUE(QFile::exists(hicolor + "/scalable/apps/dev.tarnix.Shell.svg"));
}

// Where only a pixmap can be shown, nothing tells the icon the panel's colour.
TEST(StatusIconSet, TheColourIconsReadOnPanelsOfAnyColour) {
    // Runs from black to white. The middle grey 0x767676 is the hard one: by the WCAG formula both
    // black and white reach only about 4.5 to one on it.
    const QRgb panels[] = {0x000000, 0x202020, 0x767676, 0x3daee9, 0xd6d2d0, 0xffffff};
    for (const auto& [state, phase] : StatusIconSet::entries())
        for (const int size : {16, 22, 48})
            for (const QRgb panel : panels) {
                // The panel is padded to six hex digits, so black reads as #000000 in a failure.
                SCOPED_TRACE(QStringLiteral("%1 at %2 px on #%3")
                                 .arg(StatusIconSet::name(state, phase, false))
                                 .arg(size)
                                 .arg(panel, 6, 16, QLatin1Char('0'))
                                 .toStdString());
                EXPECT_GE(bestContrast(StatusIconSet::colourImage(state, phase, size), panel),
                          Contrast::legibleMark);
            }
}

TEST(StatusIconSet, AnUnwritableFolderIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file sits where the folder should go. That makes the write fail for every user,
    // whereas removed permissions would not stop root.
    QFile blocker(dir.filePath("hicolor"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(StatusIconSet::write(dir.filePath("hicolor")).isEmpty());
    EXPECT_FALSE(StatusIconSet::symbolicFile(dir.filePath("hicolor"), IconState::plain, true));
}
