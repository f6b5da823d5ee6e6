#pragma once

#include <QColor>
#include <QWidget>

// A determinate bar with a total of 1: a rounded track and the part done in a tint. It
// holds the value it is given (limited to 0...1 when drawn) and no animation of its own,
// so what it shows always matches the last state handed in. Width follows the layout
// up to an optional maximum; the height is fixed.
class LinearProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 4;

    explicit LinearProgressBar(QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    const QColor& tint() const { return m_tint; }
    void setTint(const QColor& tint);
    // The width asked of the layout (120 unless set); the bar may still shrink.
    void setPreferredWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value = 0;
    QColor m_tint;
    int m_preferredWidth = 120;
};
