/*
 * Fills the browser's sidebar page once, at construction, with either the reason the browser
 * cannot run or three lines about its use; a refusal registered later does not change a page
 * already built.
 */
#include "views/workspace/BrowserSidebarDetail.h"

#include "platform/ServiceRegistry.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/workspace/BrowserRefusal.h"
#include "views/workspace/SidebarParts.h"

namespace {

std::optional<QString> browserRefusal()
{
    const std::shared_ptr<BrowserRefusal> refusal = ServiceRegistry::get<BrowserRefusal>();
    // Nothing registered, an empty function and a function that returns nullopt all mean no
    // refusal. The function is tested first because calling an empty std::function throws.
    return refusal && refusal->reason ? refusal->reason() : std::nullopt;
}

} // namespace

BrowserSidebarDetail::BrowserSidebarDetail(QWidget* parent) : QWidget(parent)
{
    // A browser that cannot run promises nothing: the hint says why instead.
    if (const std::optional<QString> refusal = browserRefusal()) {
        SidebarParts::fillHint(this, {
            {QStringLiteral("BROWSER"), StudioFonts::caption(QFont::Bold), StudioTheme::muted()},
            {QStringLiteral("Not available: ") + *refusal, StudioFonts::caption(), StudioTheme::systemOrange(), 12},
        });
        // Leaves before the normal hint, so the widget is filled a single time.
        return;
    }
    SidebarParts::fillHint(this, {
        {QStringLiteral("BROWSER"), StudioFonts::caption(QFont::Bold), StudioTheme::muted()},
        {QStringLiteral("Agent opens sites here — fills forms, clicks buttons, logs in"), StudioFonts::caption(),
         StudioTheme::muted(), 12},
        {QStringLiteral("Tools: navigate → snapshot → fill → click"), StudioFonts::caption2(), StudioTheme::systemGreen()},
    });
}
