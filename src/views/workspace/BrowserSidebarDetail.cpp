#include "views/workspace/BrowserSidebarDetail.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/workspace/SidebarParts.h"

BrowserSidebarDetail::BrowserSidebarDetail(QWidget* parent) : QWidget(parent)
{
    SidebarParts::fillHint(this, {
        {QStringLiteral("BROWSER"), StudioFonts::caption(QFont::Bold), StudioTheme::muted()},
        {QStringLiteral("Agent opens sites here — fills forms, clicks buttons, logs in"), StudioFonts::caption(),
         StudioTheme::muted(), 12},
        {QStringLiteral("Tools: navigate → snapshot → fill → click"), StudioFonts::caption2(), StudioTheme::systemGreen()},
    });
}
