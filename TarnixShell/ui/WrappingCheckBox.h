#pragma once

#include <QCheckBox>

// A check box whose text wraps to the width it is given, so a narrow form keeps the whole
// sentence beside its box. Its text, name and keys stay those of a plain check box.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Where the text goes in a box this wide: beside the indicator, room kept for the focus
    // frame.
    QRect textArea(int width) const;
    // The style's row for one line: the indicator's height or the text's, whichever is taller.
    int lineHeight() const;
};
