#include "ui/ElidedLabel.h"

#include "ui/FormStyle.h"

#include <QEvent>
#include <QTextLayout>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// The lines the text wraps into at this width, as [start, length) ranges.
QList<std::pair<int, int>> wrappedLines(const QString& text, const QFont& font, int width,
                                        const QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<std::pair<int, int>> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

} // namespace

ElidedLabel::ElidedLabel(int maxLines, QWidget* parent)
    : QLabel(parent)
    , m_maxLines(maxLines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Long ids and errors must not widen the window: the label takes the room it is given.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == m_full) return;
    m_full = text;
    setToolTip(FormStyle::plainToolTip(text));
    refit();
}

void ElidedLabel::setMaxLines(int maxLines) {
    if (maxLines == m_maxLines) return;
    m_maxLines = maxLines;
    refit();
}

QString ElidedLabel::fit(int width) const {
    const QFontMetrics metrics = fontMetrics();
    if (width <= 0) return m_full;
    if (m_maxLines == oneLine) return metrics.elidedText(m_full, Qt::ElideMiddle, width);
    // Wrapped here, not by the label, so that a long word (a path, a URL) breaks too and the
    // label shows exactly the lines counted.
    QString flat = m_full;
    flat.replace(u'\n', QChar::LineSeparator);
    QStringList lines;
    for (const auto& [start, length] : wrappedLines(flat, font(), width, this)) {
        QString line = flat.mid(start, length);
        line.remove(QChar::LineSeparator);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        lines.append(line);
    }
    if (m_maxLines == unlimited || lines.size() <= m_maxLines) return lines.join(u'\n');
    lines.resize(m_maxLines);
    lines.last() = metrics.elidedText(lines.last() + ellipsis, Qt::ElideRight, width);
    return lines.join(u'\n');
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
    return {0, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) refit();
}

void ElidedLabel::refit() {
    const QString shown = fit(contentsRect().width());
    if (shown != text()) setText(shown);
}
