/*
 * Builds the settings pages that need no class of their own. Each page function creates a widget,
 * gives it a column from SettingsText and fills it with labels, buttons or controls from
 * PreferenceBindings. A bound control is handed the getter, the setter and the change signal of
 * one preference, so the page itself holds no value. The widgets are children of the page and go
 * away with it.
 */
#include "views/settings/StaticSettingsPages.h"

#include "platform/Desktop.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioPreferences.h"
#include "services/tools/MCPClient.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/settings/PreferenceBindings.h"
#include "views/settings/SettingsText.h"
#include "views/settings/TintedPanel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row of the plugins page: title over subtitle on a tinted panel, with a green badge at the
// trailing end. The texts take the spare width, so the badges line up at the right edge.
QWidget* settingsPluginRow(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* row = new TintedPanel(0.05, 8, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addWidget(SettingsText::headline(title, row));
    labels->addWidget(SettingsText::caption(subtitle, row));
    layout->addLayout(labels, 1);
    QLabel* installed = SettingsText::caption(QStringLiteral("Installed"), row);
    // Replaces the secondary colour that caption has just set.
    StudioStyle::setForeground(installed, StudioTheme::systemGreen());
    // SettingsText labels wrap by default; the one-word badge must keep its full width beside long
    // subtitles.
    installed->setWordWrap(false);
    layout->addWidget(installed, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

namespace StaticSettingsPages {

// The toggle is bound to tabEnabled; the caption below it is fixed text.
QWidget* tab(StudioPreferences& prefs, QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = SettingsText::pageColumn(page, 12);
    layout->addWidget(PreferenceBindings::toggle(QStringLiteral("Tab Completion"),
                                                 QStringLiteral("Ghost completion from Ollama on current line (Tab to accept)"),
                                                 prefs, &StudioPreferences::tabEnabled, &StudioPreferences::setTabEnabled,
                                                 &StudioPreferences::tabEnabledChanged, page));
    layout->addWidget(SettingsText::caption(
        QStringLiteral("Tab autocomplete: pause typing briefly for ghost text; press Tab in editor to accept."), page));
    return page;
}

QWidget* indexing(StudioPreferences& prefs, QWidget* parent)
{
    auto* page = new QWidget(parent);
    // A single control, so the column's spacing of 0 has no effect. The toggle is bound to
    // autoIndexFolders.
    SettingsText::pageColumn(page, 0)->addWidget(PreferenceBindings::toggle(
        QStringLiteral("Index New Folders"), QStringLiteral("Auto-index project folders under 50k files"), prefs,
        &StudioPreferences::autoIndexFolders, &StudioPreferences::setAutoIndexFolders,
        &StudioPreferences::autoIndexFoldersChanged, page));
    return page;
}

// The path is asked for at each call, while a page that is already built keeps the text it was
// given.
QString installRootLine()
{
    return QStringLiteral("Install root: ") + DuziveInstallLayout::rootPath();
}

QString cloudTempLine()
{
    return QStringLiteral("Cloud temp: ") + DuziveInstallLayout::cloudTempRoot();
}

// Takes no preferences: the page shows fixed text, two paths read while it is built, and a button.
QWidget* cloudAgents(QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = SettingsText::pageColumn(page, 8);
    layout->addWidget(SettingsText::secondary(
        QStringLiteral("☁️ Cloud first, and private: every account keeps its own projects in the DUZIVE cloud. "
                       "Nothing is shared between users."),
        page));
    // Paths go through a plain-text label, so special characters in a folder name appear as they
    // are.
    layout->addWidget(SettingsText::monospacedCaption(installRootLine(), page));
    layout->addWidget(SettingsText::monospacedCaption(cloudTempLine(), page));
    auto* open = new QPushButton(QStringLiteral("Open Cloud Projects sidebar"), page);
    // Closes the settings window, which leaves the main window and its sidebar in front.
    QObject::connect(open, &QPushButton::clicked, page, [page] { page->window()->close(); });
    // Left alignment keeps the button at its natural width instead of stretching it across the
    // column.
    layout->addWidget(open, 0, Qt::AlignLeft);
    return page;
}

QWidget* worktrees(StudioPreferences& prefs, QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = SettingsText::pageColumn(page, 12);
    // labelledRow returns a layout without a parent; addLayout hands it to the page's column, and
    // its widgets belong to the page. The stepper is given 1 and 100 as its range and maxWorktrees
    // as its preference.
    layout->addLayout(SettingsText::labelledRow(
        QStringLiteral("Max worktrees"),
        PreferenceBindings::stepper(1, 100, prefs, &StudioPreferences::maxWorktrees, &StudioPreferences::setMaxWorktrees,
                                    &StudioPreferences::maxWorktreesChanged, page),
        page));
    layout->addWidget(SettingsText::caption(QStringLiteral("Agent jobs use isolated task queue (Max mode multitasking)."), page));
    return page;
}

// The rows are fixed and appear in the order they are added here.
QWidget* plugins(QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = SettingsText::pageColumn(page, 8);
    layout->addWidget(settingsPluginRow(QStringLiteral("Direct Actions"), QStringLiteral("Instant folder/project/browser without AI wait"), page));
    layout->addWidget(settingsPluginRow(QStringLiteral("Game Studio"), QStringLiteral("3D game scaffolds: Godot, Web3D, SceneKit"), page));
    layout->addWidget(settingsPluginRow(QStringLiteral("Media Studio"), QStringLiteral("Story videos, images, local-only export"), page));
    layout->addWidget(settingsPluginRow(QStringLiteral("Browser Automation"), QStringLiteral("Navigate, fill, click in built-in browser"), page));
    return page;
}

// Usable without a page, since it takes no arguments and works from the home folder alone.
void openRulesFolder()
{
    const QString folder = PlatformPaths::home() + QStringLiteral("/.derozu/rules");
    // mkpath also creates a missing ".derozu" and succeeds when the folder is already there, so
    // repeated clicks do no harm.
    QDir().mkpath(folder);
    Desktop::open(folder);
}

QWidget* rules(QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = SettingsText::pageColumn(page, 8);
    layout->addWidget(SettingsText::body(QStringLiteral("Built-in rules: OBEDIENCE mode — agent does exactly what you ask."), page));
    QLabel* custom = SettingsText::caption(
        QStringLiteral("Custom rules: `.mdc` in `~/.derozu/rules/` and project `.derozu/rules/` — auto-loaded each agent turn."),
        page);
    // Overrides the plain-text format of the caption helper, so that the backticks turn into code
    // spans instead of being shown.
    custom->setTextFormat(Qt::MarkdownText);
    layout->addWidget(custom);
    auto* open = new QPushButton(QStringLiteral("Open rules folder"), page);
    // The page is the connection's context, so the connection ends when the page is deleted.
    QObject::connect(open, &QPushButton::clicked, page, &openRulesFolder);
    layout->addWidget(open, 0, Qt::AlignLeft);
    return page;
}

// Two toggles, bound to browserAutoRun and hooksEnabled, followed by two captions.
QWidget* tools(StudioPreferences& prefs, QWidget* parent)
{
    auto* page = new QWidget(parent);
    QVBoxLayout* layout = SettingsText::pageColumn(page, 12);
    layout->addWidget(PreferenceBindings::toggle(QStringLiteral("Browser Automation"),
                                                 QStringLiteral("Agent can run browser_navigate/fill/click"), prefs,
                                                 &StudioPreferences::browserAutoRun, &StudioPreferences::setBrowserAutoRun,
                                                 &StudioPreferences::browserAutoRunChanged, page));
    layout->addWidget(PreferenceBindings::toggle(QStringLiteral("Hooks"), QStringLiteral("Run session hooks on agent start"),
                                                 prefs, &StudioPreferences::hooksEnabled, &StudioPreferences::setHooksEnabled,
                                                 &StudioPreferences::hooksEnabledChanged, page));
    // The configuration path is read once, while the page is built. The caption stays plain text,
    // so the underscores in the path and in the tool names are shown literally.
    layout->addWidget(SettingsText::caption(QStringLiteral("MCP: stdio servers in ") + MCPClient::configPath()
                                                + QStringLiteral(" — tools mcp_list_tools / mcp_call_tool."),
                                            page));
    layout->addWidget(SettingsText::caption(
        QStringLiteral("Cloud agents: the Ruvev Odiz switch under Agents takes their place; a native Windows port of "
                       "DUZIVE is out of scope."),
        page));
    return page;
}

// Stand-alone page for a section that has nothing else to show; the title goes in front of the
// fixed sentence, as in "Project Vault is not available in this build yet."
QWidget* notAvailable(const QString& title, QWidget* parent)
{
    auto* page = new QWidget(parent);
    SettingsText::pageColumn(page, 0)->addWidget(SettingsText::secondary(title + QStringLiteral(" is not available in this build yet."), page));
    return page;
}

} // namespace StaticSettingsPages
