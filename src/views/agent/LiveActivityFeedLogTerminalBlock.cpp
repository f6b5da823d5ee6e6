#include "views/agent/LiveActivityFeedLogTerminalBlock.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"

LiveActivityFeedLogTerminalBlock::LiveActivityFeedLogTerminalBlock(QWidget* parent)
    : LogTailView(parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(StudioFonts::monospaced(StudioFonts::caption().pointSizeF()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, StudioTheme::withOpacity(StudioTheme::systemGreen(), 0.92));
    setPalette(palette);
}
