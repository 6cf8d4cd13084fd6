/*
 * Wraps an existing icon in an engine that passes drawing, sizing and pixmap requests on to it and
 * adds a name of its own. make() puts a new engine into a QIcon, which owns it from then on, so
 * callers have nothing to delete.
 */
#include "ui/NamedIcon.h"

#include <QIconEngine>
#include <QPainter>

namespace {

class Engine final : public QIconEngine {
public:
    Engine(QIcon drawn, QString name)
        : m_drawn(std::move(drawn))
        , m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        m_drawn.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return m_drawn.actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return m_drawn.pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return m_drawn.pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return m_drawn.availableSizes(mode, state);
    }
    QString iconName() override { return m_name; }
    bool isNull() override { return m_drawn.isNull(); }
    QString key() const override { return QStringLiteral("tarnix.named"); }
    // QIcon clones its engine when a shared copy has to detach, so the clone carries both the
    // drawn icon and the name; without either, the copy would lose its picture or its name.
    QIconEngine* clone() const override { return new Engine(m_drawn, m_name); }

private:
    QIcon m_drawn;
    QString m_name;
};

} // namespace

QIcon NamedIcon::make(const QIcon& drawn, const QString& name) {
    return QIcon(new Engine(drawn, name));
}
