#pragma once

#include "views/common/WrappedHeightCache.h"

#include <QLabel>

// A label that measures its wrapped text at most once per width, and not at all for a
// width that the heights it measured already settle (see WrappedHeightCache). QLabel lays
// its whole text out again each time a layout asks its height for a width, and the
// layouts of a live panel ask many times per pass, for every label, whenever any row
// changes. The heights are kept for the text, font and layout settings as they are;
// QLabel's setters are not virtual, so a changed text or setting is noticed when the
// next height is asked.
class HeightCachedLabel : public QLabel {
public:
    explicit HeightCachedLabel(QWidget* parent = nullptr);
    HeightCachedLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What a height depends on besides the text and font.
    struct Shape {
        bool wordWrap = false;
        Qt::TextFormat format = Qt::AutoText;
        int margin = 0;
        int indent = -1;
        int alignment = 0;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;

    mutable QString m_measuredText;
    mutable Shape m_measuredShape;
    mutable WrappedHeightCache m_heights;
};
