#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// The kinds of row of the "Live Agent Activity" feed.
enum class LiveActivityFeedKind {
    terminal,
    thought,
    worker,
    controller,
    tool,
    success,
    failure,
    heartbeat,
    status,
    audit,
};

QString toRaw(LiveActivityFeedKind kind); // the case name
std::optional<LiveActivityFeedKind> liveActivityFeedKindFromRaw(const QString& raw);
// The one-character mark in front of the row ("▸", "💭", "👷" ...).
QString prefix(LiveActivityFeedKind kind);
const std::array<LiveActivityFeedKind, 10>& allLiveActivityFeedKinds();

// One row of the live activity feed; set when made, never changed.
struct LiveActivityFeedEntry {
    using Kind = LiveActivityFeedKind;

    QUuid id;
    QDateTime date;
    Kind kind = Kind::status;
    QString title;
    QString detail;                 // may be empty
    std::optional<double> progress; // 0 to 1 where the row reports progress

    // The texts the feed row shows (each a QString or a std::optional<QString>; `self` is
    // an entry or a const one): what the live state masks on the way in and what the sink
    // test fills with secrets, so a text field added here is masked and tested.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.title);
        visit(self.detail);
    }

    bool operator==(const LiveActivityFeedEntry&) const = default;

    // "[14:03:27] 🔧 Build — 2 warnings": the local time on the 24-hour clock, the
    // prefix, the title, and " — " with the detail unless it is empty.
    QString logLine() const;
};
