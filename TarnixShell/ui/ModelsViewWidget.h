#pragma once

#include <QWidget>

class ModelsView;
class QVBoxLayout;

// Renders a ModelsView: the sections around the custom NSID field are rebuilt from the model
// whenever it or its manager changes; the field itself lives on, so typing is never cut off.
class ModelsViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit ModelsViewWidget(ModelsView& view, QWidget* parent = nullptr);

    void render();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* activeBox();
    QWidget* scheduleBox();
    QWidget* catalogBox();
    QWidget* customArea();
    QWidget* runtimeBanner();

    QWidget* replace(QWidget* old, QWidget* fresh, int index);
    QWidget* topPart();
    QWidget* bottomPart();

    ModelsView& m_view;
    QVBoxLayout* m_layout;
    QWidget* m_top = nullptr;
    QWidget* m_custom = nullptr;
    QWidget* m_bottom = nullptr;
    class QLineEdit* m_field = nullptr;
    class QPushButton* m_customAdd = nullptr;
};
