#include "models/LiveActivityFeedEntry.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 10> kLiveActivityFeedEntryNames = {
    "terminal", "thought", "worker",    "controller", "tool",
    "success",  "failure", "heartbeat", "status",     "audit",
};
constexpr std::array<const char*, 10> kPrefixes = {
    "\u25B8", "\U0001F4AD", "\U0001F477", "\U0001F9E0", "\U0001F527",
    "\u2705", "\u274C",     "\u2665",     "\u25CF",     "\U0001F50D",
};

} // namespace

QString toRaw(LiveActivityFeedKind kind) { return RawNames::nameOf(kLiveActivityFeedEntryNames, kind); }

std::optional<LiveActivityFeedKind> liveActivityFeedKindFromRaw(const QString& raw)
{
    return RawNames::find<LiveActivityFeedKind>(kLiveActivityFeedEntryNames, raw);
}

QString prefix(LiveActivityFeedKind kind) { return RawNames::nameOf(kPrefixes, kind); }

const std::array<LiveActivityFeedKind, 10>& allLiveActivityFeedKinds()
{
    static constexpr auto cases = RawNames::allCases<LiveActivityFeedKind, 10>();
    return cases;
}

QString LiveActivityFeedEntry::logLine() const
{
    QString body = title;
    if (!detail.isEmpty())
        body += QStringLiteral(" \u2014 ") + detail;
    return QLatin1Char('[') + date.toLocalTime().toString(QStringLiteral("HH:mm:ss"))
           + QStringLiteral("] ") + prefix(kind) + QLatin1Char(' ') + body;
}
