#pragma once

#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QString>

// The engine behind StudioIcons::icon(): it draws its symbol only when something first
// asks for a pixmap (a paint, a size query), so icons of menus and panels the user has
// not opened cost nothing at start. Once drawn it answers exactly as an icon made from
// the drawn pixmap would.
class StudioIconEngine final : public QIconEngine {
public:
    StudioIconEngine(QString name, QColor color, int size);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

private:
    const QIcon& drawn();

    QString m_name;
    QColor m_color;
    int m_size;
    QIcon m_drawn;
};
