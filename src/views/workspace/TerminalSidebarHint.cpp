/*
 * Fills the sidebar hint once, in the constructor, with a title and one sentence built from the
 * login shell's name and the platform's wording for this machine.
 */
#include "views/workspace/TerminalSidebarHint.h"

#include "services/foundation/PlatformWords.h"
#include "services/tools/LoginShell.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/workspace/SidebarParts.h"

#include <QFileInfo>

TerminalSidebarHint::TerminalSidebarHint(QWidget* parent) : QWidget(parent)
{
    // Only the last part of the shell's path is shown: /bin/zsh reads “Full zsh terminal”.
    SidebarParts::fillHint(this, {
        {QStringLiteral("TERMINAL"), StudioFonts::caption(QFont::Bold), StudioTheme::muted()},
        {QStringLiteral("Full ") + QFileInfo(ToolExecutor::loginShell()).fileName()
             + QStringLiteral(" terminal in the main area. SSH, builds, deploy scripts — all run ")
             + PlatformWords::onThisMachine() + QLatin1Char('.'),
         StudioFonts::caption(), StudioTheme::muted(), 12},
    });
}
