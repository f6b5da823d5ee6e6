#pragma once

#include <QString>
#include <array>
#include <optional>

// The panels of the main window's sidebar, in the order the sidebar shows them.
enum class SidebarPanel { chats, cloud, projects, files, changes, browser, terminal, media, games };

QString toRaw(SidebarPanel panel); // the case name, also its identity
std::optional<SidebarPanel> sidebarPanelFromRaw(const QString& raw);
QString title(SidebarPanel panel);
// The symbol the sidebar shows with the panel.
QString icon(SidebarPanel panel);
const std::array<SidebarPanel, 9>& allSidebarPanels();
