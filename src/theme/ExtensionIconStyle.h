#pragma once

#include <QProxyStyle>

// The application's style, with the toolbar and menu-bar extension arrows read straight
// from Qt's own PNG images, and only when an arrow is first drawn. The style asks for
// those icons as every menu bar is built, and an icon file named without a fixed format
// makes Qt load every image-format plugin (and the JPEG library under one) to ask each
// whether it reads the file; even a fixed format lists the plugins first: work the first
// frame waited for, for an arrow shown only when the menu bar overflows. The images and
// their sizes are the same as the style's own. Set on the application before the first
// widget.
class ExtensionIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
