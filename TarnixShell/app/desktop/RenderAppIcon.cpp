// Build-time tool: renders the brand mark as the application icon for the desktop's menus.
#include "ui/AppIcon.h"

#include <cstdio>
#include <QGuiApplication>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int size = QByteArray(argv[1]).toInt();
    return AppIcon::image(size).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
