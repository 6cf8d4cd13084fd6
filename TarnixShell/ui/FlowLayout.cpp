/*
 * Wraps items into rows from left to right, as words wrap in a paragraph. arrange() does the
 * row-breaking for both measuring and placing, so the height that heightForWidth() promises is the
 * height setGeometry() uses at the same width. Empty items, such as hidden widgets, take no room
 * and no spacing.
 */
#include "ui/FlowLayout.h"

#include <algorithm>
#include <QWidget>

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing) {}

FlowLayout::~FlowLayout() {
    // The layout owns its items. takeAt(0) gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowLayout::count() const {
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // value() gives null for an index out of range, which QLayout's callers rely on to stop
    // iterating.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

// As wide as the widest item: every other one can go to a row below.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// All in one row.
QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        if (width > 0) width += m_horizontalSpacing;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem* item;
        QRect box;
    };
    QList<Placed> row;
    int x = area.left();
    int y = area.top();
    int rowHeight = 0;
    // Each row's items centred on the row's height: a label beside a taller picker.
    const auto finishRow = [&] {
        for (const Placed& placed : row)
            placed.item->setGeometry(
                placed.box.translated(0, (rowHeight - placed.box.height()) / 2));
        row.clear();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // The preferred width is cut to the row's width, but never below the item's minimum, so an
        // item may still stick out.
        const int width =
            std::max(item->minimumSize().width(), std::min(hint.width(), area.width()));
        // The first item of a row never wraps, so an oversized one leaves no empty row above it.
        // With width 100, spacing 10 and items of 60, 30 and 30, the second ends at exactly 100
        // and stays, while the third would end at 140 and wraps.
        if (x > area.left() && x + width > area.left() + area.width()) {
            if (place) finishRow();
            x = area.left();
            y += rowHeight + m_verticalSpacing;
            rowHeight = 0;
        }
        // Placement waits until the row is complete, as centring needs its final height.
        if (place) row.append({item, QRect(x, y, width, hint.height())});
        x += width + m_horizontalSpacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    if (place) finishRow();
    // y already includes the top margin, so just the bottom one is added.
    return y + rowHeight - rect.top() + contentsMargins().bottom();
}
