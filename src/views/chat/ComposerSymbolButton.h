#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

// A toolbar button of the composer that is one symbol, optionally on a rounded square:
// the dictation button and the send button. It keeps what to draw and nothing else.
class ComposerSymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    // `side` is the button's square; the symbol is centred in it at `symbolSize`.
    ComposerSymbolButton(int side, int symbolSize, QWidget* parent = nullptr);

    void setSymbol(const QString& name, const QColor& color);
    // A filled square behind the symbol; an invalid colour draws none.
    void setGround(const QColor& color, qreal cornerRadius);

    QString symbol() const { return m_symbol; }
    QColor symbolColor() const { return m_color; }
    QColor groundColor() const { return m_ground; }

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_side;
    int m_symbolSize;
    QString m_symbol;
    QColor m_color;
    QColor m_ground;
    qreal m_cornerRadius = 0;
};
