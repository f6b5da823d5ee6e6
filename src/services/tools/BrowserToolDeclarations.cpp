#include "services/tools/BrowserToolDeclarations.h"

#include "platform/Text.h"
#include "models/BrowserToolNames.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareBrowserTools(ToolRegistry& registry)
{
    registry.add({.name = BrowserTools::browserNavigate,
                  .aliases = {"browser_open"},
                  .catalogue = {{530, BrowserTools::browserNavigate, "Open URL in built-in browser (user sees it)", {{"url"}}, {"url"}}},
                  .guard = ToolGuard::browser,
                  .browserRefusal = "Error: Browser automation disabled — enable in Settings → Tools & MCPs",
                  .opensLocalPaths = true,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserNavigate, "globe"}, {"browser_open", "globe"}},
                                   // Only the main name reads "Navigated …"; the alias keeps the common line.
                                   .cursorLine = [](const QString& calledName, const QJsonObject& args) -> QString {
                                       if (calledName != BrowserTools::browserNavigate)
                                           return ToolCallText::nameAsWords(calledName);
                                       return QStringLiteral("Navigated ")
                                           + Text::prefix(ToolCallText::text(args, "url").value_or(QStringLiteral("page")), 48);
                                   },
                                   .summary = [](const QString&, const QJsonObject& args) -> QString {
                                       return ToolCallText::text(args, "url").value_or(QStringLiteral("navigate"));
                                   }}});
    registry.add({.name = BrowserTools::browserSnapshot,
                  .catalogue = {{540, BrowserTools::browserSnapshot, "Read current page: inputs, buttons, text for automation", {}, {}}},
                  .guard = ToolGuard::browser,
                  .browserRefusal = "Error: Browser automation disabled — Settings → Tools & MCPs",
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserSnapshot, "globe"}},
                                   .cursorLine = [](const QString&, const QJsonObject&) -> QString { return QStringLiteral("Snapshotted page"); }}});
    registry.add({.name = BrowserTools::browserClick,
                  .catalogue = {{560, BrowserTools::browserClick, "Click button or link", {{"selector"}, {"text"}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserClick, "globe"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Clicked ")
                                           + ToolCallText::text(args, "text").value_or(
                                               ToolCallText::text(args, "selector").value_or(QStringLiteral("element")));
                                   },
                                   .summary = [](const QString&, const QJsonObject& args) -> QString {
                                       if (const std::optional<QString> text = ToolCallText::text(args, "text"))
                                           return QStringLiteral("click ") + *text;
                                       return ToolCallText::text(args, "selector").value_or(QStringLiteral("click"));
                                   }}});
    registry.add({.name = BrowserTools::browserFill,
                  .catalogue = {{550, BrowserTools::browserFill, "Fill input field on page", {{"selector"}, {"value"}}, {"selector", "value"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserFill, "globe"}},
                                   .cursorLine = [](const QString&, const QJsonObject&) -> QString { return QStringLiteral("Filled form field"); },
                                   .summary = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("fill ") + ToolCallText::text(args, "selector").value_or(QStringLiteral("input"));
                                   }}});
    registry.add({.name = BrowserTools::browserPress,
                  .catalogue = {{570, BrowserTools::browserPress, "Press keyboard key on page", {{"key"}}, {"key"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    registry.add({.name = BrowserTools::browserWait,
                  .catalogue = {{580, BrowserTools::browserWait, "Wait for page to load", {{"seconds", true}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser});
    registry.add({.name = BrowserTools::browserInspect,
                  .catalogue = {{590, BrowserTools::browserInspect, "DevTools inspect element: HTML, CSS, box model, attributes", {{"selector"}, {"text"}}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserInspect, "globe"}}}});
    registry.add({.name = BrowserTools::browserAudit,
                  .aliases = {"browser_inspect_page"},
                  .catalogue = {{600, BrowserTools::browserAudit, "Full page audit: JS errors, broken images, network failures, performance", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserAudit, "globe"}},
                                   // Only the main name reads "Audited page"; the alias keeps the common line.
                                   .cursorLine = [](const QString& calledName, const QJsonObject&) -> QString {
                                       if (calledName != BrowserTools::browserAudit)
                                           return ToolCallText::nameAsWords(calledName);
                                       return QStringLiteral("Audited page");
                                   }}});
    registry.add({.name = BrowserTools::browserQuery,
                  .aliases = {"browser_dom_query"},
                  .catalogue = {{610, BrowserTools::browserQuery, "DOM querySelectorAll with sizes and HTML", {{"selector"}}, {"selector"}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserQuery, "globe"}}}});
    registry.add({.name = BrowserTools::browserMeasure,
                  .catalogue = {{620, BrowserTools::browserMeasure, "Viewport and page layout metrics", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserMeasure, "globe"}}}});
    registry.add({.name = BrowserTools::browserFixSuggest,
                  .aliases = {"browser_repair_audit"},
                  .catalogue = {{630, BrowserTools::browserFixSuggest, "Audit + Max-mode repair workflow for website errors", {}, {}}},
                  .guard = ToolGuard::browser,
                  .kind = ToolKind::browser,
                  .presentation = {.icons = {{BrowserTools::browserFixSuggest, "globe"}}}});
}

} // namespace ToolExecutor
