#include "core/maintenance/Installation.h"

#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>

// The package manager's copy is told by its prefix or by the marker the package installs,
// wherever dpkg was told to put it; a copy the owner installed, or a look-alike marker, is not.
TEST(Installation, APackagedCopyIsToldByItsPrefixOrTheMarker) {
    TempHome home;
    home.write("root/usr/share/tarnix/packaged", "Installed by the tarnix-shell Debian package.\n");
    home.write(".local/opt/tarnix/share/tarnix/scripts/bootstrap-python-venv.sh", "#!/bin/sh\n");
    QDir().mkpath(home.file("folder/share/tarnix/packaged"));
    struct Case {
        const char* name;
        QString prefix;
        bool packaged;
    };
    const Case cases[] = {
        {"the system prefix", "/usr", true},
        {"the system prefix with a slash", "/usr/", true},
        {"the administrator's own prefix", "/usr/local", false},
        {"a package installed into another root", home.file("root/usr"), true},
        {"the owner's own install", home.file(".local/opt/tarnix"), false},
        {"a folder where the marker should be", home.file("folder"), false},
        {"no prefix (a build directory)", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Installation::packaged(c.prefix), c.packaged);
    }
}
