#pragma once

#include <QAbstractButton>

// A borderless button drawn only by what its layout holds (no bezel, no focus ring):
// the whole label is the click target. Its size follows the layout, wrapped text
// included.
class PlainButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
