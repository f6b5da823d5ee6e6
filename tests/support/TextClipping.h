#pragma once

#include <QStringList>

class QWidget;

// Reports text that a shown widget tree cannot show whole, measured by geometry and font
// metrics rather than pixels:
// - a visible label, button or line edit whose text needs more width or height than its
//   contents rect, for its wrap mode (a line edit scrolls its text, so only its height
//   counts);
// - a clamped label given less height than the lines it shows;
// - a text widget cut off by an ancestor that is not a scroll area's viewport;
// - two visible text widgets that overlap.
// Text shortened on purpose (a clamped label's last line, a label with an elide mode other
// than none in its "elideMode" property) is not a finding. Each finding is one readable
// line naming the widget, its text and the sizes; none when the tree shows all its text.
namespace TextClipping {

QStringList findings(const QWidget* root);

} // namespace TextClipping
