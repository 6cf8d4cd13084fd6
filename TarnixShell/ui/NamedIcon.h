#pragma once

#include <QIcon>
#include <QString>

// A drawn icon that answers to a name. Qt's StatusNotifierItem sends QIcon::name() as the
// item's IconName beside the pixmaps, so a panel that finds the name draws the icon from its
// theme (recoloured where symbolic) and one that does not shows the pixmaps.
namespace NamedIcon {

QIcon make(const QIcon& drawn, const QString& name);

} // namespace NamedIcon
