#pragma once

#include "core/windows/AgentLogView.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

// A window with the end of the agent's log, newest last, a search field that narrows the
// lines and a button that copies the lines shown. Re-read every few seconds while visible.
class AgentLogWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int refreshMs = 2000;

    explicit AgentLogWindow(QWidget* parent = nullptr);

    void reload();
    void copy() const;
    AgentLogView& view() { return m_view; }
    QPlainTextEdit* text() const { return m_text; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    AgentLogView m_view;
    QLineEdit* m_search;
    QPlainTextEdit* m_text;
    QLabel* m_summary;
    QTimer* m_timer;
};
