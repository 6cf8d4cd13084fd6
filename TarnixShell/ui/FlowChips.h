#pragma once

#include <functional>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

// The chosen models in the wizard: one chip per identifier, each on its own line, showing the
// model's short label and a button that removes it.
class FlowChips : public QWidget {
    Q_OBJECT
public:
    using RemoveHandler = std::function<void(const QString& nsid)>;

    explicit FlowChips(RemoveHandler onRemove, QWidget* parent = nullptr);

    // Rebuilds the chips only when the list changed.
    void setItems(const QStringList& items);
    const QStringList& items() const { return m_items; }

private:
    QWidget* chip(const QString& nsid);

    RemoveHandler m_onRemove;
    QStringList m_items;
    QVBoxLayout* m_layout;
};
