#include "views/agent/LiveActivityFeedLogTerminalBlock.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"

LiveActivityFeedLogTerminalBlock::LiveActivityFeedLogTerminalBlock(QWidget* parent)
    : LogTailView(parent)
{
    // The engine keeps the newest part of the terminal output: a cut front loses its
    // lines only, instead of the whole output being laid out anew.
    setFollowsCutFront(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(StudioFonts::monospaced(StudioFonts::caption().pointSizeF()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, StudioTheme::withOpacity(StudioTheme::systemGreen(), 0.92));
    setPalette(palette);
}
