#pragma once

#include "models/LiveActivityFeedEntry.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class LiveState;

// The rules of the live activity console, free of pixels: how a feed row reads and
// when the console scrolls itself to its newest line.
namespace LiveActivityFeedLogModel {

inline constexpr int timeColumnWidth = 62;
inline constexpr int symbolColumnWidth = 22;
inline constexpr int progressBarMaxWidth = 120;
inline constexpr int detailMaxLines = 3;
// A pointer drag this long inside the console is the user taking over the scrolling.
inline constexpr int dragDistance = 12;
inline constexpr int followAnimationMs = 220;

inline constexpr char16_t bannerTitle[] = u"duzive orchestrator ready";
inline constexpr char16_t bannerHint[] =
    u"Send a task in chat \u2014 full install-style logs appear here in real time.";

// "HH:mm:ss" on the 24-hour clock, in the local time zone.
QString timeText(const QDateTime& date);
QColor titleColor(LiveActivityFeedKind kind);
// The progress a row draws as a bar: only a value strictly between 0 and 1.
std::optional<double> shownProgress(const LiveActivityFeedEntry& entry);
// The nearest whole percent of a shown progress, halves away from zero, and "%".
QString percentText(double progress);
// The detail line under the title: thoughts keep their detail for the unfolded part.
bool showsDetailLine(const LiveActivityFeedEntry& entry);
// The ready banner stands alone before any entry or terminal output.
bool showsBanner(const QList<LiveActivityFeedEntry>& feed, const QString& terminalLog);

// What the console watches of the engine to decide whether to follow.
struct Observed {
    qsizetype feedCount = 0;
    std::optional<QUuid> lastID;
    QString lastTitle;
    qsizetype traceCount = 0;
    QString terminalLog; // shared with the engine's copy, not duplicated
    QString liveStatus;
    bool isRunning = false;

    bool operator==(const Observed&) const = default;
};
Observed observe(const LiveState& live);

enum class Scroll { none, atOnce, animated };

struct FollowStep {
    Scroll scroll = Scroll::none;
    bool stickToBottom = true;

    bool operator==(const FollowStep&) const = default;
};

// What one change of the watched values does: a run that starts turns following back
// on and jumps to the end; a run that ends jumps; a new row, a new title on the last
// row, a new trace event, new terminal output or a new live status glide to the end.
// Nothing scrolls while following is off. A change to an earlier row, or to the last
// row's detail or progress alone, moves nothing.
FollowStep follow(const Observed& before, const Observed& after, bool stickToBottom);

} // namespace LiveActivityFeedLogModel
