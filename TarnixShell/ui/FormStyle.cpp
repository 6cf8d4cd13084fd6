/*
 * Gives labels their shared size, colour and wrapping, and escapes text that Qt would otherwise
 * interpret. label() creates a plain-text label and passes it through apply(), which can also
 * restyle an existing label.
 */
#include "ui/FormStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTextDocument>

namespace {

const QColor orangeInk(0xE6, 0x7E, 0x22);
const QColor redInk(0xD9, 0x3A, 0x2E);

double pointScale(FormStyle::Text style) {
    switch (style) {
    case FormStyle::Text::footnote:
    case FormStyle::Text::warning:
    case FormStyle::Text::error:
        return 0.9;
    case FormStyle::Text::caption:
        return 0.82;
    default:
        return 1.0;
    }
}

} // namespace

void FormStyle::apply(QLabel* label, Text style) {
    QFont font = label->font();
    // Scaling starts from the application font, not the label's own, so applying a style twice
    // does not shrink the text twice: a base of 10 gives a footnote 9 both times.
    const double base = QApplication::font().pointSizeF();
    // A font sized in pixels reports -1 points; the label then keeps its size.
    if (base > 0) font.setPointSizeF(base * pointScale(style));
    label->setFont(font);
    QPalette palette = label->palette();
    QColor secondary = QApplication::palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.6);
    switch (style) {
    case Text::warning:
        palette.setColor(QPalette::WindowText, orangeInk);
        break;
    case Text::error:
        palette.setColor(QPalette::WindowText, redInk);
        break;
    case Text::secondary:
    case Text::footnote:
    case Text::caption:
        palette.setColor(QPalette::WindowText, secondary);
        break;
    case Text::body:
        break;
    }
    label->setPalette(palette);
    // Callers that want another wrapping must set it after this call.
    label->setWordWrap(style != Text::body);
}

QColor FormStyle::orange() {
    return orangeInk;
}

QColor FormStyle::red() {
    return redInk;
}

QString FormStyle::buttonTitle(QString title) {
    // "Save & quit" becomes "Save && quit", which a button draws with one "&".
    return title.replace(u'&', QStringLiteral("&&"));
}

QString FormStyle::plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // Escaping turns the markup into visible characters, and pre-wrap keeps the line breaks and
    // spaces that HTML would collapse.
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

QLabel* FormStyle::label(const QString& text, Text style, QWidget* parent) {
    auto* result = new QLabel(parent);
    // Labels carry agent output, server answers and model ids: markup in them is text.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    apply(result, style);
    return result;
}
