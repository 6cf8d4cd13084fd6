#pragma once

#include "core/base/Clock.h"
#include "core/windows/EarningsPlot.h"

#include <QString>
#include <QWidget>

class AppState;

// The last 30 days of earnings, drawn from the local history in the palette's own colours so
// it reads on dark and light themes. Re-read after every status the console answers.
class EarningsPlotWidget : public QWidget {
    Q_OBJECT
public:
    EarningsPlotWidget(AppState& state, QString historyPath = EarningsHistory::standardPath(),
                       const Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void reload();
    const EarningsPlot& plot() const { return m_plot; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    const Clock& m_clock;
    EarningsPlot m_plot;
};
