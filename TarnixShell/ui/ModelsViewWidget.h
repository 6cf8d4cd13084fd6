#pragma once

#include "ui/FormStyle.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class ElidedLabel;
class ModelsView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// Renders a ModelsView. Every control is built once and then updated in place: a change (a
// progress line of the runtime install, the busy flag, a load outcome) touches only what it
// changed, so an open hour picker stays open and keyboard focus stays where it is. Only the
// rows of a changed model list are built anew.
class ModelsViewWidget : public QWidget {
    Q_OBJECT
public:
    // The manager's error and the runtime failure are cut to these many lines.
    static constexpr int errorLines = 4;
    static constexpr int runtimeFailureLines = 3;

    explicit ModelsViewWidget(ModelsView& view, QWidget* parent = nullptr);

    void render();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct ScheduleRow {
        QString nsid;
        QCheckBox* toggle = nullptr;
        QWidget* hours = nullptr;
        QComboBox* from = nullptr;
        QComboBox* to = nullptr;
    };
    struct CatalogButton {
        QString nsid;
        QPushButton* add = nullptr;
    };

    QWidget* header();
    QGroupBox* runtimeBanner();
    QGroupBox* activeBox();
    QGroupBox* scheduleBox();
    QGroupBox* catalogBox();
    QWidget* customArea();
    QWidget* statusArea();

    void renderBanner();
    void renderActive();
    void renderSchedules();
    void renderCatalog();
    void renderCustom();
    void renderStatus();
    void rebuildActiveRows(const QStringList& models);
    void rebuildScheduleRows(const QStringList& models);
    ScheduleRow scheduleRow(const QString& nsid, QWidget* parent);

    ModelsView& m_view;
    QVBoxLayout* m_layout;

    QGroupBox* m_banner = nullptr;
    QWidget* m_bannerProgress = nullptr;
    ElidedLabel* m_progressText = nullptr;
    ElidedLabel* m_bannerText = nullptr;
    QPushButton* m_bannerButton = nullptr;
    std::optional<FormStyle::Text> m_bannerStyle;

    QLabel* m_noModels = nullptr;
    QWidget* m_activeRows = nullptr;
    QStringList m_activeModels;
    QList<QToolButton*> m_trash;

    QLabel* m_scheduleWarning = nullptr;
    QLabel* m_scheduleEmpty = nullptr;
    QWidget* m_scheduleRows = nullptr;
    QStringList m_scheduleModels;
    QList<ScheduleRow> m_schedules;

    QList<CatalogButton> m_catalog;

    QLineEdit* m_field = nullptr;
    QPushButton* m_customAdd = nullptr;

    QWidget* m_busyRow = nullptr;
    ElidedLabel* m_error = nullptr;
    QLabel* m_loadStatus = nullptr;
    std::optional<FormStyle::Text> m_loadStyle;
};
