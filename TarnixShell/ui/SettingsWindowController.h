#pragma once

#include "ui/WindowPresenter.h"

#include <functional>
#include <QObject>
#include <QPointer>
#include <QString>

class PreferencesView;
class PreferencesWidget;
class QScrollArea;
class QWidget;

// The standalone settings window: the same form as the main window's Settings tab, over the
// same model, so an edit in one shows in the other. Built on first show, then reused.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    using Presenter = WindowPresenter::Function;

    static inline const char* const title =
        QT_TRANSLATE_NOOP("SettingsWindowController", "Tarnix Settings");
    static constexpr int contentWidth = 540;
    // Smaller than this the owner cannot make it; the form scrolls below its own size.
    static constexpr int minimumWidth = 320;
    static constexpr int minimumHeight = 240;

    explicit SettingsWindowController(PreferencesView& preferences, Presenter presenter = {},
                                      QObject* parent = nullptr);
    ~SettingsWindowController() override;

    void show();
    QWidget* window() const { return m_window; }

private:
    void build();
    void fitToScreen();

    PreferencesView& m_preferences;
    Presenter m_presenter;
    QPointer<QWidget> m_window;
    QScrollArea* m_scroll = nullptr;
    PreferencesWidget* m_form = nullptr;
};
