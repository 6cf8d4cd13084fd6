/*
 * Keeps a ready-made plot model and paints it as a filled line chart with grid and labels.
 * reload() reads the history and rebuilds the model, once at construction and again after each
 * statusRead signal; paintEvent() uses only the model, so a repaint does not touch the file. The
 * clock is held by reference and must outlive the widget.
 */
#include "ui/EarningsPlotWidget.h"

#include "core/account/AppState.h"
#include "ui/Brand.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int plotHeight = 170;
constexpr int margin = 8;
constexpr int axisGap = 6;
constexpr int gridAlpha = 60;

} // namespace

EarningsPlotWidget::EarningsPlotWidget(AppState& state, QString historyPath, const Clock& clock,
                                       QWidget* parent)
    : QWidget(parent)
    , m_path(std::move(historyPath))
    , m_clock(clock) {
    setMinimumHeight(plotHeight);
    setAccessibleName(EarningsPlot::title());
    connect(&state, &AppState::statusRead, this, &EarningsPlotWidget::reload);
    reload();
}

void EarningsPlotWidget::reload() {
    // One reading of the clock serves both calls, so the history and the axis share the same end.
    const QDateTime now = m_clock.now();
    m_plot = EarningsPlot::build(EarningsHistory::read(m_path, now), now);
    update();
}

QSize EarningsPlotWidget::sizeHint() const {
    return {400, plotHeight};
}

void EarningsPlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    QColor faint = ink;
    faint.setAlpha(gridAlpha);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();

    painter.setPen(ink);
    painter.drawText(QRect(margin, 0, width() - 2 * margin, lineHeight), Qt::AlignLeft,
                     EarningsPlot::title());
    const QRect area = rect().adjusted(margin, lineHeight + axisGap, -margin, -margin);
    // The path code below takes the first and last point, so it relies on a plot without this text
    // having at least one.
    if (m_plot.empty) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, *m_plot.empty);
        return;
    }

    int labelWidth = 0;
    for (const auto& tick : m_plot.yTicks)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tick.label));
    // Leaves room for the y labels on the left, half a line above for the topmost label and a full
    // line below for the x labels. In a widget 170 high with lines of 16, the area runs from 22 to
    // 161 and the chart from 30 to 139.
    const QRect chart =
        area.adjusted(labelWidth + axisGap, lineHeight / 2, 0, -(lineHeight + axisGap));
    // Plot positions are fractions of the chart with y pointing up, so y is subtracted from the
    // bottom: with bottom 139 and height 110, 0.5 becomes 84.
    const auto toPixel = [&chart](QPointF p) {
        return QPointF(chart.left() + p.x() * chart.width(),
                       chart.bottom() - p.y() * chart.height());
    };

    for (const auto& tick : m_plot.yTicks) {
        const double y = chart.bottom() - tick.at * chart.height();
        painter.setPen(faint);
        painter.drawLine(QPointF(chart.left(), y), QPointF(chart.right(), y));
        painter.setPen(ink);
        painter.drawText(QRectF(area.left(), y - lineHeight / 2.0, labelWidth, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, tick.label);
    }
    for (const auto& tick : m_plot.xTicks) {
        const double x = chart.left() + tick.at * chart.width();
        const int w = metrics.horizontalAdvance(tick.label);
        // Centred under its tick but kept inside the area: a label 30 wide at x = 10 would start
        // at -5 and is moved to 8.
        const double left = std::clamp(x - w / 2.0, static_cast<double>(area.left()),
                                       static_cast<double>(area.right() - w));
        painter.drawText(QRectF(left, chart.bottom() + axisGap, w, lineHeight), Qt::AlignCenter,
                         tick.label);
    }

    QPainterPath line;
    line.moveTo(toPixel(m_plot.points.first()));
    for (const QPointF& p : m_plot.points)
        line.lineTo(toPixel(p));
    // The fill is a copy taken down to the baseline and closed, so the stroke drawn later follows
    // only the data.
    QPainterPath fill = line;
    fill.lineTo(toPixel({m_plot.points.last().x(), 0}));
    fill.lineTo(toPixel({m_plot.points.first().x(), 0}));
    fill.closeSubpath();
    QColor wash = Brand::accent(palette());
    wash.setAlpha(gridAlpha);
    painter.fillPath(fill, wash);
    painter.setPen(QPen(Brand::accent(palette()), 2));
    painter.drawPath(line);
    // A single point makes a line of no length, so a small circle marks it.
    if (m_plot.points.size() == 1) painter.drawEllipse(toPixel(m_plot.points.first()), 3, 3);
}
