#include "models/MainPanel.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 7> kNames = {
    "editor", "browser", "terminal", "media", "games", "canvas", "vault",
};

} // namespace

QString toRaw(MainPanel panel) { return RawNames::nameOf(kNames, panel); }

std::optional<MainPanel> mainPanelFromRaw(const QString& raw)
{
    return RawNames::find<MainPanel>(kNames, raw);
}
