#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <optional>

// Repairs three faults of the web-browser apps models generate, by fixed text patches of
// "ContentView.swift" and "WebViewRepresentable.swift": back and forward flags bound two
// ways into the web view (a crash), a tab's web view not rebuilt when its address
// changes, and a tab left loading after a failed provisional navigation.
namespace WebBrowserNavigationFixer {

// Patches the browser project at `path` and says what changed: succeeds with "✅ Web
// browser fix applied:" and the changes, or "✅ Browser project already stable — …" when
// nothing was left to do; fails with an "Error" text (a missing folder, a file that could
// not be written).
ToolResult apply(const QString& path);

// The first file named exactly `name` below `root` (hidden and build folders included).
std::optional<QString> findFile(const QString& name, const QString& root);

// The web-view wrapper that replaces one declaring bindings: no bindings, the store as
// an environment object, every navigation failure ending the tab's loading state.
QString stableTemplate();

} // namespace WebBrowserNavigationFixer
