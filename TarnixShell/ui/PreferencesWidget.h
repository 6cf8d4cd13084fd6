#pragma once

#include <functional>
#include <QWidget>

class PreferencesView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// The settings form over a PreferencesView model: the machine name, the network endpoints and
// the serving hours, each section with its apply button and confirmation.
class PreferencesWidget : public QWidget {
    Q_OBJECT
public:
    // A section's apply button, its confirmation and its progress line.
    struct ApplyRow {
        QPushButton* button = nullptr;
        QLabel* confirmation = nullptr;
        QLabel* progress = nullptr;
    };

    explicit PreferencesWidget(PreferencesView& view, QWidget* parent = nullptr);
    ~PreferencesWidget() override;

    void render();

private:
    void renderConditions();
    QWidget* machineSection();
    QWidget* networkSection();
    QWidget* scheduleSection();
    QWidget* startupSection();
    QWidget* conditionsSection();
    // Both callbacks are kept by the connection and run when editing ends, so they must not
    // capture locals by reference.
    void finishEditing(QLineEdit* field, std::function<QString()> stored,
                       std::function<void(const QString&)> store);

    PreferencesView& m_view;
    QLineEdit* m_machineName = nullptr;
    QLineEdit* m_console = nullptr;
    QLineEdit* m_advisor = nullptr;
    QCheckBox* m_limited = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QWidget* m_hours = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_always = nullptr;
    ApplyRow m_nameApply;
    ApplyRow m_networkApply;
    ApplyRow m_scheduleApply;
    QCheckBox* m_startAtLogin = nullptr;
    QCheckBox* m_animateTrayIcon = nullptr;
    QCheckBox* m_onBattery = nullptr;
    QSpinBox* m_stopLevel = nullptr;
    QSpinBox* m_resumeLevel = nullptr;
    QLabel* m_batterySummary = nullptr;
    QCheckBox* m_inUse = nullptr;
    QSpinBox* m_idleMinutes = nullptr;
    QLabel* m_inUseSummary = nullptr;
};
