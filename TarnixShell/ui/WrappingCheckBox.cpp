#include "ui/WrappingCheckBox.h"

#include <algorithm>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// The focus frame drawn around the text, outside it.
constexpr int focusMargin = 2;
constexpr int unbounded = 1 << 20;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
    // A plain check box neither shrinks below its line nor grows taller than it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::lineHeight() const {
    return QCheckBox::sizeHint().height();
}

QRect WrappingCheckBox::textArea(int width) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, lineHeight());
    QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    // The first line centred beside the indicator, where a single line would be.
    area.setTop((lineHeight() - fontMetrics().height()) / 2);
    area.setHeight(unbounded);
    return area.adjusted(0, 0, -focusMargin, 0);
}

// Narrow enough for the longest word on a line of its own.
QSize WrappingCheckBox::minimumSizeHint() const {
    int longest = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = std::max(longest, fontMetrics().horizontalAdvance(word));
    const int beside = unbounded - textArea(unbounded).width();
    return {std::min(QCheckBox::sizeHint().width(), beside + longest), lineHeight()};
}

bool WrappingCheckBox::hasHeightForWidth() const {
    return true;
}

int WrappingCheckBox::heightForWidth(int width) const {
    const QRect area = textArea(width);
    const int lines = fontMetrics().boundingRect(area, textFlags, text()).height();
    return std::max(lineHeight(), 2 * area.top() + lines);
}

// The indicator beside the first line, as the style draws it for one; the text below it wraps.
void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    QStyleOptionButton indicator = option;
    indicator.rect = QRect(0, 0, width(), lineHeight());
    indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &indicator, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
    const QRect area = textArea(width());
    painter.drawItemText(area, textFlags, option.palette, isEnabled(), text(),
                         QPalette::WindowText);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics()
                         .boundingRect(area, textFlags, text())
                         .adjusted(-focusMargin, 0, focusMargin, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// Every line of the text toggles the box, as a single line does.
bool WrappingCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}
