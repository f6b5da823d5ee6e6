#pragma once

#include <QColor>

// The one colour palette of the main window. The colours are fixed: they do not follow
// the light or dark appearance, so views take them from here instead of from the style.
namespace StudioTheme {

QColor bg();              // window background
QColor sidebar();         // sidebar background
QColor panel();           // panel background
QColor editor();          // editor background
QColor border();          // borders and separators: white at 0.08
QColor accent();          // accent colour
QColor muted();           // secondary text and icons: white at 0.55
QColor chatUserBg();      // the user's chat bubbles
QColor chatAssistantBg(); // the assistant's chat bubbles
QColor chatToolBg();      // tool-log rows
// The chat transcript's ground: the window background at 0.35 over the sidebar colour,
// as the one opaque colour that makes (the transcript lies on the agent column).
QColor chatTranscriptGround();

// `color` with its opacity multiplied by `opacity` (how a translucent colour is dimmed
// further, e.g. a tint at 0.25).
QColor withOpacity(QColor color, qreal opacity);
// The opaque colour of `top` painted over the opaque `base`: a widget that knows what
// lies under it paints this instead of blending, so nothing under it is painted first.
QColor over(const QColor& top, const QColor& base);

// Colours of the platform on the dark appearance, for what the palette leaves to it.
QColor primaryText(); // the default text colour
QColor systemGreen(); // the standard green (terminal output)
QColor systemOrange(); // the standard orange (a warning mark)
QColor systemPurple(); // the standard purple
QColor systemBlue();   // the standard blue
QColor systemIndigo(); // the standard indigo
QColor systemCyan();   // the standard cyan
QColor systemMint();   // the standard mint
QColor systemYellow(); // the standard yellow

// Centre column and error banner.
QColor systemRed(); // the standard red (a critical failure)

// Reasoning timeline: the label emphasis levels.
QColor secondaryText(); // second level of emphasis
QColor tertiaryText();  // third level of emphasis

} // namespace StudioTheme
