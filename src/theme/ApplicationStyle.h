#pragma once

// The application's style: the one Qt chose (or the user asked for with -style), with
// the extension arrows read when first drawn (ExtensionIconStyle) and scroll bars painted
// a band of rows at a time (ScrollBarBandsStyle). Set once, after the QApplication and
// before the first widget: the menu bar asks the style for its arrow as it is built.
namespace ApplicationStyle {

void install();

} // namespace ApplicationStyle
