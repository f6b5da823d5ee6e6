/*
 * Fills a ToolRegistry with the browser tools as plain data: names, aliases, catalogue lines,
 * guard and kind. Each tool is one add() call with no handler and no display texts, so the entries
 * depend neither on each other nor on the web engine. Handlers are attached afterwards by main
 * name, which makes those names a contract with the handler table.
 */
#include "views/browser/BrowserToolSpecs.h"

#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

// Fields left out of an entry keep their defaults, and those given must follow the declaration
// order of the tool type. The main name appears twice in each entry, as name and in the catalogue,
// and both must change together.
void declareBrowserTools(ToolRegistry& registry)
{
    // The one tool here that accepts local paths as well as web addresses, and one of the two with
    // refusal words of their own.
    registry.add({.name = "browser_navigate",
                  .aliases = {"browser_open"},
                  .catalogue = {{530, "browser_navigate", "Open URL in built-in browser (user sees it)", {{"url"}}, {"url"}}},
                  .guard = ToolGuard::browser,
                  .browserRefusal = "Error: Browser automation disabled — enable in Settings → Tools & MCPs",
                  .opensLocalPaths = true,
                  .kind = ToolKind::browser});
    registry.add({.name = "browser_snapshot",
                  .catalogue = {{540, "browser_snapshot", "Read current page: inputs, buttons, text for automation", {}, {}}},
                  .guard = ToolGuard::browser,
                  .browserRefusal = "Error: Browser automation disabled — Settings → Tools & MCPs",
                  .kind = ToolKind::browser});
    // Selector and text are both offered and neither is in the last list, so a call can use
    // either.
    registry.add({.name = "browser_click",
                  .catalogue = {{560, "browser_click", "Click button or link", {{"selector"}, {"text"}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    // Both arguments are in the last list too: a fill needs a target and a value.
    registry.add({.name = "browser_fill",
                  .catalogue = {{550, "browser_fill", "Fill input field on page", {{"selector"}, {"value"}}, {"selector", "value"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    registry.add({.name = "browser_press",
                  .catalogue = {{570, "browser_press", "Press keyboard key on page", {{"key"}}, {"key"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    // Seconds may be left out; the handler then waits 2.
    registry.add({.name = "browser_wait",
                  .catalogue = {{580, "browser_wait", "Wait for page to load", {{"seconds", true}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    registry.add({.name = "browser_inspect",
                  .catalogue = {{590, "browser_inspect", "DevTools inspect element: HTML, CSS, box model, attributes", {{"selector"}, {"text"}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    registry.add({.name = "browser_audit",
                  .aliases = {"browser_inspect_page"},
                  .catalogue = {{600, "browser_audit", "Full page audit: JS errors, broken images, network failures, performance", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    // The alias belongs to the same entry, so it shares the guard and the catalogue line.
    registry.add({.name = "browser_query",
                  .aliases = {"browser_dom_query"},
                  .catalogue = {{610, "browser_query", "DOM querySelectorAll with sizes and HTML", {{"selector"}}, {"selector"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    registry.add({.name = "browser_measure",
                  .catalogue = {{620, "browser_measure", "Viewport and page layout metrics", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    // Takes no arguments, like the audit and measure tools above.
    registry.add({.name = "browser_fix_suggest",
                  .aliases = {"browser_repair_audit"},
                  .catalogue = {{630, "browser_fix_suggest", "Audit + Max-mode repair workflow for website errors", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
}

} // namespace ToolExecutor
