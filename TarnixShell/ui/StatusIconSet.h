#pragma once

#include "core/menubar/IconState.h"

#include <optional>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The application's icons as a hicolor theme: the application icon, and for every icon state
// its mark (and, for the pulsing states, the dim beat) in colour and as a symbolic icon that a
// panel recolours for its own theme. A panel caches an icon it knows by name, so a change of
// state costs it one name instead of a fresh pixmap.
namespace StatusIconSet {

struct Entry {
    IconState state;
    bool phase; // false: the dim beat of a pulsing state
};

// Every entry the set holds.
QList<Entry> entries();

// "dev.tarnix.Shell-serving", "dev.tarnix.Shell-serving-dim-symbolic"...
QString name(IconState state, bool phase, bool symbolic);

// The symbolic icon: one ink the host replaces with its text colour, the dot in the classes
// GTK (success, warning, error) and KDE (ColorScheme-…Text) give their status colours.
QByteArray symbolicSvg(IconState state, bool phase);
// The colour icon: a white mark outlined in black, legible on a panel of any colour.
QByteArray colourSvg(IconState state, bool phase);
QImage colourImage(IconState state, bool phase, int pixels);
QByteArray appIconSvg();

inline constexpr int pixelSizes[] = {16, 22, 24, 32, 48};
inline constexpr int appIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Writes the whole theme below `hicolor` (its sized and scalable folders); the files that
// could not be written, none when all were.
QStringList write(const QString& hicolor);

// The symbolic icon's file below `hicolor`, where it exists.
std::optional<QString> symbolicFile(const QString& hicolor, IconState state, bool phase);
// The largest colour image's file below `hicolor`, where it exists.
std::optional<QString> colourFile(const QString& hicolor, IconState state, bool phase);

} // namespace StatusIconSet
