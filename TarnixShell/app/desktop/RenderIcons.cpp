// Build-time tool: renders the brand mark as the application's hicolor icon theme, the
// application icon and the status icons the tray names.
#include "ui/StatusIconSet.h"

#include <cstdio>
#include <QGuiApplication>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HICOLOR-FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList failed = StatusIconSet::write(QString::fromLocal8Bit(argv[1]));
    for (const QString& path : failed)
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return failed.isEmpty() ? 0 : 1;
}
