#pragma once

#include <QWidget>

class ModelsView;
class QVBoxLayout;

// Renders a ModelsView: re-built from the model whenever it or its manager changes. The
// custom NSID field keeps its focus and text across re-renders.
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

    ModelsView& m_view;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};
