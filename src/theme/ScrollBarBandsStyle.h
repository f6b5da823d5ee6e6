#pragma once

#include <QProxyStyle>

// The application's style, with scroll bars painted a band of rows at a time
// (StudioStyle::paintThroughBandImages). The base style draws a vertical bar's groove and
// its outlines as gradient fills and lines as tall as the bar, and Qt's raster engine
// hands every such fill of 96 rows or more to its thread pool and waits for it: at every
// agent step, as the transcript, the editor and the run output grow, several bars are
// painted again and the main thread woke those threads for a few thousand pixels. The
// bars look as the base style draws them.
class ScrollBarBandsStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
