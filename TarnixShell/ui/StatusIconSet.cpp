/*
 * Draws the status and application icons as SVG text and PNG images, writes them into a theme
 * folder tree and finds the status files there again. entries() settles which pairs of state and
 * phase get files, and write() runs through them. name() and statusFolder() build the status paths
 * for write() and for both lookups, so a change to either moves the files and the search for them
 * together. The shapes come from BrandMark as painter paths, which pathData() and circle() turn
 * into SVG attributes. Nothing is remembered between calls.
 */
#include "ui/StatusIconSet.h"

#include "core/menubar/StatusIcon.h"
#include "ui/AppIcon.h"
#include "ui/AppIdentity.h"
#include "ui/Brand.h"
#include "ui/BrandMark.h"

#include <iterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainterPath>
#include <QPalette>

namespace {

// The classes a symbolic icon's dot takes in GTK and in KDE, and the colour a plain SVG
// renderer shows.
struct DotClass {
    const char* classes;
    // Read by colourSvg() alone. The style sheet in symbolicSvg() spells out the same three
    // colours, so a change here has to be repeated there.
    const char* fallback;
};

DotClass dotClass(StatusIcon::Dot dot) {
    switch (dot) {
    case StatusIcon::Dot::green:
        return {"success ColorScheme-PositiveText", "#34c759"};
    case StatusIcon::Dot::red:
        return {"error ColorScheme-NegativeText", "#ff3b30"};
    case StatusIcon::Dot::yellow:
        return {"warning ColorScheme-NeutralText", "#ffcc00"};
    case StatusIcon::Dot::none:
        break;
    }
    return {"", ""};
}

QByteArray number(double value) {
    // Fixed notation with three decimals, so 1.5 becomes "1.500". QByteArray::number ignores the
    // user's locale, which keeps a decimal comma out of the SVG.
    return QByteArray::number(value, 'f', 3);
}

// SVG path data of a painter path: moves, lines and cubic curves.
QByteArray pathData(const QPainterPath& path) {
    QByteArray d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            d += "M" + number(e.x) + " " + number(e.y);
            break;
        case QPainterPath::LineToElement:
            d += "L" + number(e.x) + " " + number(e.y);
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic curve as three elements: this one holds the first control point,
            // and the two data elements after it hold the second control point and the end. The
            // letter is therefore written once and the next two pairs follow it, as in "C1.000
            // 0.000 2.000 1.000 2.000 2.000".
            d += "C" + number(e.x) + " " + number(e.y);
            break;
        case QPainterPath::CurveToDataElement:
            d += " " + number(e.x) + " " + number(e.y);
            break;
        }
    }
    return d;
}

QByteArray circle(const QRectF& rect) {
    // The radius is half the width, so the rectangle is taken to be square: one at 10,10 that is 4
    // wide and high gives the centre 12,12 and radius 2.
    return "cx=\"" + number(rect.center().x()) + "\" cy=\"" + number(rect.center().y()) +
           "\" r=\"" + number(rect.width() / 2) + "\"";
}

// Both status SVGs draw in these units whatever width and height they declare, so the path, the
// dot and the outline scale together.
constexpr double viewBox = StatusIcon::pointSize;

QByteArray svgOpen(int size) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(size) +
           "\" height=\"" + QByteArray::number(size) + "\" viewBox=\"0 0 " + number(viewBox) + " " +
           number(viewBox) + "\">\n";
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // The result is not checked here, because a folder that could not be made shows up as a failed
    // open below.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QFile buffers its writes, so a full disk may come to light only at the flush. Success needs
    // the open, the full byte count and the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QString statusFolder(const QString& hicolor, const QString& size) {
    return hicolor + QLatin1Char('/') + size + QStringLiteral("/status/");
}

std::optional<QString> existing(const QString& path) {
    // A folder of that name does not count as an icon.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

} // namespace

namespace StatusIconSet {

QList<Entry> entries() {
    QList<Entry> result;
    for (const IconState state : {IconState::plain, IconState::serving, IconState::alert,
                                  IconState::attention, IconState::paused}) {
        // The full beat is listed for each state. The dim one follows only where it gives a
        // different frame, so a steady state gets one set of files rather than two identical ones.
        result.append({state, true});
        if (StatusIcon::forState(state, false) != StatusIcon::forState(state, true))
            result.append({state, false});
    }
    return result;
}

QString name(IconState state, bool phase, bool symbolic) {
    QString result = AppIdentity::desktopFileName + QLatin1Char('-') + iconStateName(state);
    // This is the same test as in entries(). A steady state asked for with phase false gets the
    // name of its full beat, which is the file that write() made; adding "-dim" there would name a
    // file that does not exist.
    if (!phase && StatusIcon::forState(state, false) != StatusIcon::forState(state, true))
        result += QStringLiteral("-dim");
    if (symbolic) result += QStringLiteral("-symbolic");
    return result;
}

QByteArray symbolicSvg(IconState state, bool phase) {
    const StatusIcon icon = StatusIcon::forState(state, phase);
    // The ink given here does not reach the file: only the cut and the dot's rectangle are taken
    // from the style, and the fills below are currentColor.
    const BrandMark::Style style = BrandMark::statusStyle(icon, Qt::black, std::nullopt);
    const DotClass dot = dotClass(icon.dot);
    QByteArray svg = svgOpen(16);
    // KDE replaces this sheet with its scheme's colours; GTK overrides fills by class.
    svg += "<style id=\"current-color-scheme\" type=\"text/css\">"
           ".ColorScheme-Text{color:#232629}.ColorScheme-PositiveText{color:#34c759}"
           ".ColorScheme-NegativeText{color:#ff3b30}.ColorScheme-NeutralText{color:#ffcc00}"
           "</style>\n";
    svg += "<path class=\"ColorScheme-Text\" style=\"fill:currentColor\" fill-rule=\"evenodd\" "
           "d=\"" +
           pathData(BrandMark::shape(viewBox, style.cut)) + "\"/>\n";
    if (const auto rect = BrandMark::dotRect(viewBox, style))
        svg += "<circle class=\"" + QByteArray(dot.classes) + "\" style=\"fill:currentColor\" " +
               circle(*rect) + "/>\n";
    return svg + "</svg>\n";
}

QByteArray colourSvg(IconState state, bool phase) {
    const StatusIcon icon = StatusIcon::forState(state, phase);
    const BrandMark::Style style = BrandMark::statusStyle(icon, Qt::white, std::nullopt);
    // The stroke is painted first and the fill covers its inner half, so of the 2 units of width 1
    // shows outside the shape and the mark keeps its full size.
    const QByteArray outline =
        "stroke=\"#000000\" stroke-width=\"2\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
    QByteArray svg = svgOpen(int(viewBox));
    svg += "<path fill=\"#ffffff\" fill-rule=\"evenodd\" " + outline + " d=\"" +
           pathData(BrandMark::shape(viewBox, style.cut)) + "\"/>\n";
    if (const auto rect = BrandMark::dotRect(viewBox, style))
        svg += "<circle fill=\"" + QByteArray(dotClass(icon.dot).fallback) + "\" " + outline + " " +
               circle(*rect) + "/>\n";
    return svg + "</svg>\n";
}

QImage colourImage(IconState state, bool phase, int pixels) {
    const BrandMark::Style style =
        BrandMark::statusStyle(StatusIcon::forState(state, phase), Qt::white, QColor(Qt::black));
    QImage image = BrandMark::image(StatusIcon::pointSize, pixels / StatusIcon::pointSize, style);
    // With a ratio of 1 the image's logical size equals its pixel count, as a file in a folder
    // named by pixel size needs.
    image.setDevicePixelRatio(1);
    return image;
}

QByteArray appIconSvg() {
    constexpr double size = 100;
    // The inset is 18 on each side, which leaves a mark 64 wide that runs from 18 to 82 on the
    // tile of 100.
    constexpr double inset = size * 0.18;
    // The accent is asked for with a palette built here instead of the one the desktop has set
    // while the files are written.
    const QColor accent = Brand::accent(QPalette(Qt::white));
    QPainterPath mark = BrandMark::shape(size - 2 * inset, false);
    mark.translate(inset, inset);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
           "viewBox=\"0 0 100 100\">\n<rect width=\"100\" height=\"100\" rx=\"22\" fill=\"" +
           accent.name().toLatin1() + "\"/>\n<path fill=\"#ffffff\" fill-rule=\"evenodd\" d=\"" +
           pathData(mark) + "\"/>\n</svg>\n";
}

QStringList write(const QString& hicolor) {
    QStringList failed;
    const auto put = [&](const QString& path, const QByteArray& bytes) {
        // A failure is noted and the work goes on, so one bad path does not cost the remaining
        // icons.
        if (!writeFile(path, bytes)) failed.append(path);
    };
    const auto putImage = [&](const QString& path, const QImage& image) {
        // QImage::save creates no folders, and it picks the PNG format from the path's suffix.
        QDir().mkpath(QFileInfo(path).path());
        if (!image.save(path)) failed.append(path);
    };
    const QString app = AppIdentity::desktopFileName;
    for (const int size : appIconSizes) {
        // Both %2 markers take the size, so 22 gives the folder "22x22/apps/" below hicolor.
        const QString folder = QStringLiteral("%1/%2x%2/apps/").arg(hicolor).arg(size);
        putImage(folder + app + QStringLiteral(".png"), AppIcon::image(size));
    }
    put(hicolor + QStringLiteral("/scalable/apps/") + app + QStringLiteral(".svg"), appIconSvg());
    for (const Entry& e : entries()) {
        for (const int size : pixelSizes)
            putImage(statusFolder(hicolor, QStringLiteral("%1x%1").arg(size)) +
                         name(e.state, e.phase, false) + QStringLiteral(".png"),
                     colourImage(e.state, e.phase, size));
        const QString scalable = statusFolder(hicolor, QStringLiteral("scalable"));
        put(scalable + name(e.state, e.phase, false) + QStringLiteral(".svg"),
            colourSvg(e.state, e.phase));
        put(scalable + name(e.state, e.phase, true) + QStringLiteral(".svg"),
            symbolicSvg(e.state, e.phase));
    }
    return failed;
}

std::optional<QString> symbolicFile(const QString& hicolor, IconState state, bool phase) {
    return existing(statusFolder(hicolor, QStringLiteral("scalable")) + name(state, phase, true) +
                    QStringLiteral(".svg"));
}

std::optional<QString> colourFile(const QString& hicolor, IconState state, bool phase) {
    // The last element counts as the largest, so pixelSizes must stay in ascending order. It ends
    // in 48 now, and the search goes to "48x48/status/".
    const int largest = pixelSizes[std::size(pixelSizes) - 1];
    return existing(statusFolder(hicolor, QStringLiteral("%1x%1").arg(largest)) +
                    name(state, phase, false) + QStringLiteral(".png"));
}

} // namespace StatusIconSet
