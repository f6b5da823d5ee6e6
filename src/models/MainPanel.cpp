#include "models/MainPanel.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 7> kMainPanelNames = {
    "editor", "browser", "terminal", "media", "games", "canvas", "vault",
};

} // namespace

QString toRaw(MainPanel panel) { return RawNames::nameOf(kMainPanelNames, panel); }

std::optional<MainPanel> mainPanelFromRaw(const QString& raw)
{
    return RawNames::find<MainPanel>(kMainPanelNames, raw);
}
