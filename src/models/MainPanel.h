#pragma once

#include <QString>
#include <optional>

// What the centre column of the main window shows.
enum class MainPanel { editor, browser, terminal, media, games, canvas, vault };

QString toRaw(MainPanel panel); // the case name
std::optional<MainPanel> mainPanelFromRaw(const QString& raw);
