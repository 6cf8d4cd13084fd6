#include "ui/WrappingCheckBox.h"

#include <gtest/gtest.h>
#include <QTest>

// Narrowed below its one line, the box wraps its text rather than cutting it, and every line
// of it still toggles the box; where there is room it is a plain one-line check box.
TEST(WrappingCheckBox, WrapsWhereNarrowAndTogglesFromEveryLine) {
    WrappingCheckBox box(QStringLiteral("Pause while I'm using this computer"));
    const QSize oneLine = box.sizeHint();
    const int word = box.fontMetrics().horizontalAdvance(QStringLiteral("computer"));
    EXPECT_LT(box.minimumSizeHint().width(), oneLine.width()) << "it narrows";
    EXPECT_GT(box.minimumSizeHint().width(), word) << "not below its longest word";
    struct Case {
        int width;
        int fewestLines;
        int mostLines; // one word a line at the most
    };
    const int line = box.fontMetrics().lineSpacing();
    for (const Case& c : {Case{oneLine.width(), 1, 1}, Case{oneLine.width() * 2, 1, 1},
                          Case{box.minimumSizeHint().width(), 3, 6}}) {
        SCOPED_TRACE(c.width);
        const int height = box.heightForWidth(c.width);
        EXPECT_GE(height, c.fewestLines * line);
        EXPECT_LT(height, (c.mostLines + 1) * line);
        box.resize(c.width, height);
        box.show();
        const bool before = box.isChecked();
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(c.width / 2, height - 2));
        EXPECT_NE(box.isChecked(), before) << "a click on the last line";
    }
    EXPECT_EQ(box.text(), QStringLiteral("Pause while I'm using this computer"));
}
