/*
 * Registers the built-in browser's tools in a ToolRegistry, one add() call per tool, as data plus
 * a few small lambdas. Each entry carries a main name, a catalogue line and the browser guard;
 * some add aliases, refusal words or a presentation. The presentation lambdas turn the called name
 * and the JSON arguments into short display texts and keep no state between calls. No handler is
 * set here, so the names must exist in the registry before handlers are attached to them by name.
 */
#include "views/browser/BrowserToolDeclarations.h"

#include "platform/Text.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

// The entries use designated initializers, so the fields must stay in the order in which the tool
// type declares them, and a field left out keeps its default. A new tool needs its main name
// repeated in the catalogue entry, and in the icons if it has any.
void declareBrowserTools(ToolRegistry& registry)
{
    // The one entry with opensLocalPaths set: its handler passes a local file or folder to the
    // system opener instead of loading it in the page. Both the main name and the alias have an
    // icon here.
    registry.add({.name = "browser_navigate",
                  .aliases = {"browser_open"},
                  .catalogue = {{530, "browser_navigate", "Open URL in built-in browser (user sees it)", {{"url"}}, {"url"}}},
                  .guard = ToolGuard::browser,
                  .browserRefusal = "Error: Browser automation disabled — enable in Settings → Tools & MCPs",
                  .opensLocalPaths = true,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_navigate", "globe"}, {"browser_open", "globe"}},
                                   // Only the main name reads "Navigated …"; the alias keeps the common line.
                                   .cursorLine = [](const QString& calledName, const QJsonObject& args) -> QString {
                                       // calledName is the name the call used, so browser_open
                                       // takes this branch although it shares the entry.
                                       if (calledName != QLatin1String("browser_navigate"))
                                           return ToolCallText::nameAsWords(calledName);
                                       return QStringLiteral("Navigated ")
                                           + Text::prefix(ToolCallText::text(args, "url").value_or(QStringLiteral("page")), 48);
                                   },
                                   .summary = [](const QString&, const QJsonObject& args) -> QString {
                                       // Unlike the cursor line, the summary takes the address
                                       // without a limit, and falls back to "navigate" when there
                                       // is none.
                                       return ToolCallText::text(args, "url").value_or(QStringLiteral("navigate"));
                                   }}});
    // Takes no arguments, so the cursor line is a constant and both lambda parameters stay
    // unnamed. Like browser_navigate it has its own browserRefusal text, which the entries below
    // leave at its default.
    registry.add({.name = "browser_snapshot",
                  .catalogue = {{540, "browser_snapshot", "Read current page: inputs, buttons, text for automation", {}, {}}},
                  .guard = ToolGuard::browser,
                  .browserRefusal = "Error: Browser automation disabled — Settings → Tools & MCPs",
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_snapshot", "globe"}},
                                   .cursorLine = [](const QString&, const QJsonObject&) -> QString { return QStringLiteral("Snapshotted page"); }}});
    // Both arguments are listed but neither is in the last list, since a call may name its target
    // by selector or by text.
    registry.add({.name = "browser_click",
                  .catalogue = {{560, "browser_click", "Click button or link", {{"selector"}, {"text"}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_click", "globe"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       // Text wins over selector: text "Sign in" with selector
                                       // "#login" gives "Clicked Sign in", the selector alone
                                       // gives "Clicked #login", and neither gives "Clicked
                                       // element".
                                       return QStringLiteral("Clicked ")
                                           + ToolCallText::text(args, "text").value_or(
                                               ToolCallText::text(args, "selector").value_or(QStringLiteral("element")));
                                   },
                                   .summary = [](const QString&, const QJsonObject& args) -> QString {
                                       // The same preference as the cursor line, but only a text
                                       // gets the verb in front: "click Sign in".
                                       if (const std::optional<QString> text = ToolCallText::text(args, "text"))
                                           return QStringLiteral("click ") + *text;
                                       // A selector stands alone, as "#login"; the bare word
                                       // "click" is left for a call with neither argument.
                                       return ToolCallText::text(args, "selector").value_or(QStringLiteral("click"));
                                   }}});
    // The cursor line is constant and the summary names just the selector, so the filled value
    // appears in neither text.
    registry.add({.name = "browser_fill",
                  .catalogue = {{550, "browser_fill", "Fill input field on page", {{"selector"}, {"value"}}, {"selector", "value"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_fill", "globe"}},
                                   .cursorLine = [](const QString&, const QJsonObject&) -> QString { return QStringLiteral("Filled form field"); },
                                   .summary = [](const QString&, const QJsonObject& args) -> QString {
                                       // Selector "#email" gives "fill #email"; a call without one
                                       // gives "fill input".
                                       return QStringLiteral("fill ") + ToolCallText::text(args, "selector").value_or(QStringLiteral("input"));
                                   }}});
    // No presentation is given here or for browser_wait, so both keep the default one.
    registry.add({.name = "browser_press",
                  .catalogue = {{570, "browser_press", "Press keyboard key on page", {{"key"}}, {"key"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    // The handler reads seconds as an integer and uses 2 when the call leaves it out, so the last
    // list stays empty.
    registry.add({.name = "browser_wait",
                  .catalogue = {{580, "browser_wait", "Wait for page to load", {{"seconds", true}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    // Takes the same pair of arguments as browser_click. Its presentation sets an icon and leaves
    // the texts at their defaults.
    registry.add({.name = "browser_inspect",
                  .catalogue = {{590, "browser_inspect", "DevTools inspect element: HTML, CSS, box model, attributes", {{"selector"}, {"text"}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_inspect", "globe"}}}});
    // The icon is keyed by the main name alone; the alias browser_inspect_page has no icon entry
    // of its own.
    registry.add({.name = "browser_audit",
                  .aliases = {"browser_inspect_page"},
                  .catalogue = {{600, "browser_audit", "Full page audit: JS errors, broken images, network failures, performance", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_audit", "globe"}},
                                   // Only the main name reads "Audited page"; the alias keeps the common line.
                                   .cursorLine = [](const QString& calledName, const QJsonObject&) -> QString {
                                       // A call through browser_inspect_page ends here, with its
                                       // own name turned into words.
                                       if (calledName != QLatin1String("browser_audit"))
                                           return ToolCallText::nameAsWords(calledName);
                                       return QStringLiteral("Audited page");
                                   }}});
    // The catalogue lists selector in both lists, yet the handler still falls back to "*" if a
    // call arrives without it.
    registry.add({.name = "browser_query",
                  .aliases = {"browser_dom_query"},
                  .catalogue = {{610, "browser_query", "DOM querySelectorAll with sizes and HTML", {{"selector"}}, {"selector"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_query", "globe"}}}});
    registry.add({.name = "browser_measure",
                  .catalogue = {{620, "browser_measure", "Viewport and page layout metrics", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_measure", "globe"}}}});
    // Takes no arguments: the handler works on whatever page the controller holds at that moment.
    registry.add({.name = "browser_fix_suggest",
                  .aliases = {"browser_repair_audit"},
                  .catalogue = {{630, "browser_fix_suggest", "Audit + Max-mode repair workflow for website errors", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{"browser_fix_suggest", "globe"}}}});
}

} // namespace ToolExecutor
