#pragma once

#include <QLabel>

// A plain-text label that fits its text into a set room: either one line shortened in the
// middle with "…" (model ids, progress lines), or at most a number of wrapped lines, the last
// one ending in "…" (error texts). The whole text stays in the tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int oneLine = 1;
    static constexpr int unlimited = 0;

    // oneLine shortens in the middle; more lines wrap and cut the last one; unlimited wraps.
    explicit ElidedLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    void setMaxLines(int maxLines);
    const QString& fullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();
    // The text shown at this width.
    QString fit(int width) const;

    int m_maxLines;
    QString m_full;
};
