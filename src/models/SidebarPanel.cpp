#include "models/SidebarPanel.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 9> kSidebarPanelNames = {
    "chats", "cloud", "projects", "files", "changes", "browser", "terminal", "media", "games",
};
constexpr std::array<const char*, 9> kTitles = {
    "Repositories", "Cloud", "Projects", "Files", "Changes", "Browser", "Terminal", "Media", "Games",
};
constexpr std::array<const char*, 9> kSidebarPanelIcons = {
    "folder",   "cloud.fill", "folder.fill.badge.gearshape", "doc.text",           "arrow.triangle.branch",
    "globe",    "terminal",   "photo.artframe",              "gamecontroller.fill",
};

} // namespace

QString toRaw(SidebarPanel panel) { return RawNames::nameOf(kSidebarPanelNames, panel); }

std::optional<SidebarPanel> sidebarPanelFromRaw(const QString& raw)
{
    return RawNames::find<SidebarPanel>(kSidebarPanelNames, raw);
}

QString title(SidebarPanel panel) { return RawNames::nameOf(kTitles, panel); }

QString icon(SidebarPanel panel) { return RawNames::nameOf(kSidebarPanelIcons, panel); }

const std::array<SidebarPanel, 9>& allSidebarPanels()
{
    static constexpr auto cases = RawNames::allCases<SidebarPanel, 9>();
    return cases;
}
