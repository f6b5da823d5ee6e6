#pragma once

#include <QString>

class QWidget;
class StudioPreferences;

// The settings pages that only show texts and bind preferences, with no state of their
// own. Each returns a new page for `parent`.
namespace StaticSettingsPages {

QWidget* tab(StudioPreferences& prefs, QWidget* parent);
QWidget* indexing(StudioPreferences& prefs, QWidget* parent);
QWidget* cloudAgents(QWidget* parent);
QWidget* worktrees(StudioPreferences& prefs, QWidget* parent);
QWidget* plugins(QWidget* parent);
QWidget* rules(QWidget* parent);
QWidget* tools(StudioPreferences& prefs, QWidget* parent);
// "<title> is not available in this build yet."
QWidget* notAvailable(const QString& title, QWidget* parent);

// The page's two path lines.
QString installRootLine();
QString cloudTempLine();
// Creates "~/.derozu/rules" (a failure is ignored) and opens it in the file manager.
void openRulesFolder();

} // namespace StaticSettingsPages
