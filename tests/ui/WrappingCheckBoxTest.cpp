#include "ui/WrappingCheckBox.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QVBoxLayout>

// Narrowed below its one line in a form, the box wraps its text rather than cutting it, and
// every line of it still toggles the box; where there is room it is a plain one-line check box.
TEST(WrappingCheckBox, WrapsWhereNarrowAndTogglesFromEveryLine) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* box = new WrappingCheckBox(QStringLiteral("Pause while I'm using this computer"));
    layout->addWidget(box);
    const QSize oneLine = box->sizeHint();
    const int word = box->fontMetrics().horizontalAdvance(QStringLiteral("computer"));
    EXPECT_LT(box->minimumSizeHint().width(), oneLine.width()) << "it narrows";
    EXPECT_GT(box->minimumSizeHint().width(), word) << "not below its longest word";
    struct Case {
        int width;
        int fewestLines;
        int mostLines; // one word a line at the most
    };
    const int line = box->fontMetrics().lineSpacing();
    const QMargins margins = layout->contentsMargins();
    const int frame = margins.left() + margins.right();
    for (const Case& c : {Case{frame + oneLine.width(), 1, 1}, Case{2 * oneLine.width(), 1, 1},
                          Case{frame + box->minimumSizeHint().width(), 3, 6}}) {
        SCOPED_TRACE(c.width);
        form.resize(c.width, form.heightForWidth(c.width));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_LE(box->width(), c.width - frame) << "within the form";
        EXPECT_GE(box->height(), box->heightForWidth(box->width())) << "every line shown";
        EXPECT_GE(box->height(), c.fewestLines * line);
        EXPECT_LT(box->height(), (c.mostLines + 1) * line);
        const bool before = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() - 2));
        EXPECT_NE(box->isChecked(), before) << "a click on the last line";
    }
    EXPECT_EQ(box->text(), QStringLiteral("Pause while I'm using this computer"));
}
