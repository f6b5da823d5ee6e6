#include "views/workspace/TerminalSidebarHint.h"

#include "services/foundation/PlatformWords.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/workspace/SidebarParts.h"

TerminalSidebarHint::TerminalSidebarHint(QWidget* parent) : QWidget(parent)
{
    SidebarParts::fillHint(this, {
        {QStringLiteral("TERMINAL"), StudioFonts::caption(QFont::Bold), StudioTheme::muted()},
        {QStringLiteral("Full zsh terminal in the main area. SSH, builds, deploy scripts — all run ")
             + PlatformWords::onThisMachine() + QLatin1Char('.'),
         StudioFonts::caption(), StudioTheme::muted(), 12},
    });
}
