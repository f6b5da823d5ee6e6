#pragma once

class QScrollBar;

// A slim translucent indicator for scroll bars on the dark panels, instead of the
// style's light trough and arrow buttons.
namespace SlimScrollBar {

void apply(QScrollBar* bar);

} // namespace SlimScrollBar
