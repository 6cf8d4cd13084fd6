#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// The few text styles the settings-like forms share: secondary, footnote, caption, warning.
namespace FormStyle {

enum class Text { body, secondary, footnote, caption, warning, error };

QLabel* label(const QString& text, Text style = Text::body, QWidget* parent = nullptr);
void apply(QLabel* label, Text style);
// The inks of the warning and error styles.
QColor orange();
QColor red();

// A button title shown as written: "&" would otherwise mark a keyboard mnemonic.
QString buttonTitle(QString title);

// A tooltip shown as written: one that looks like markup would otherwise be rendered as it.
QString plainToolTip(const QString& text);

} // namespace FormStyle
