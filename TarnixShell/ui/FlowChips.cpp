/*
 * Shows a list of ids as a column of capsules, each with a shortened label and a remove button.
 * setItems() is the one way the list changes: it discards the old chips and builds new ones
 * through chip(). A click on a button only reports the id to the handler, so the chip stays until
 * setItems() receives a list without it.
 */
#include "ui/FlowChips.h"

#include "core/onboarding/WelcomeView.h"
#include "ui/FormStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int chipSpacing = 6;
constexpr int chipPaddingH = 8;
constexpr int chipPaddingV = 3;
constexpr int labelWidth = 300;

// A filled circle with a cross cut out, in the secondary text colour.
QIcon removeIcon(const QColor& colour) {
    // Larger than the 14 px it is shown at, so it stays sharp on a screen with twice the density.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    // Clear mode erases to transparency, so the pen's colour has no effect, only its shape.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(11, 11), QPointF(21, 21));
    painter.drawLine(QPointF(21, 11), QPointF(11, 21));
    return QIcon(pixmap);
}

// The capsule behind a chip: the secondary colour at 12 % opacity.
class Capsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Half a pixel in on each side keeps the smoothed edge inside the widget. A radius of half
        // the height makes the ends semicircles: a widget 24 high gives a box of 23 and a radius
        // of 11.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

} // namespace

FlowChips::FlowChips(RemoveHandler onRemove, QWidget* parent)
    : QWidget(parent)
    , m_onRemove(std::move(onRemove))
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(chipSpacing);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void FlowChips::setItems(const QStringList& items) {
    // An unchanged list keeps its widgets, so repeated updates cause no rebuild.
    if (items == m_items) return;
    m_items = items;
    // takeAt() hands over the layout item but not its widget, which still belongs to this parent,
    // so both are deleted. An empty list ends here with no chips.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& nsid : m_items)
        m_layout->addWidget(chip(nsid), 0, Qt::AlignLeft);
}

QWidget* FlowChips::chip(const QString& nsid) {
    auto* box = new Capsule(this);
    box->setObjectName(QStringLiteral("chip"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(chipPaddingH, chipPaddingV, chipPaddingH, chipPaddingV);
    row->setSpacing(chipSpacing);

    auto* label = FormStyle::label({}, FormStyle::Text::caption, box);
    label->setWordWrap(false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(label->font().pointSizeF());
    // Set before the text is measured below, since the elision depends on the font's widths.
    label->setFont(mono);
    const QString text = WelcomeView::shortLabel(nsid);
    // Cutting in the middle keeps both ends of the label readable; the tooltip holds the full id.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, labelWidth));
    label->setToolTip(nsid);
    row->addWidget(label);

    auto* remove = new QToolButton(box);
    remove->setObjectName(QStringLiteral("removeChip"));
    remove->setAutoRaise(true);
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.6);
    remove->setIcon(removeIcon(secondary));
    remove->setIconSize(QSize(14, 14));
    remove->setToolTip(WelcomeView::Texts::removeModel());
    // An icon alone names nothing to a screen reader.
    remove->setAccessibleName(tr("Remove %1").arg(text));
    // The id is captured by value, because m_items may be replaced after the chip is built.
    connect(remove, &QToolButton::clicked, this, [this, nsid] {
        if (m_onRemove) m_onRemove(nsid);
    });
    row->addWidget(remove);
    return box;
}
