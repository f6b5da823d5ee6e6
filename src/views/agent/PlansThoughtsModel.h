#pragma once

#include "models/AgentThoughtEntry.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// What the plans-and-thoughts log shows, decided without pixels: the header, the body's
// texts, when the live status line runs and how one thought entry's card reads.
namespace PlansThoughtsModel {

// The longest the list of cards grows before it scrolls, in points.
inline constexpr int kMaxListHeight = 420;
// The live status line is redrawn on this period while it is shown.
inline constexpr int kLiveLinePeriodMs = 1000;

// "Thinking for Ns": whole seconds since `startedAt`, truncated and at least 1 (a start
// in the future, as a clock that moved back gives, still reads 1 s); nothing without a
// start.
std::optional<QString> elapsed(const std::optional<QDateTime>& startedAt, const QDateTime& now);
// "Complete" when idle, else the elapsed text, else "Analyzing…".
QString headerStatus(bool isRunning, const std::optional<QDateTime>& startedAt, const QDateTime& now);

QString chevronSymbol(bool expanded);
QString headerSymbol();

// The one line shown in place of cards when the log is empty.
QString emptyText(bool isRunning);
// The live status line under the body, with its fallback for an empty status.
QString liveStatusText(const QString& liveStatus);
// The live line (and its one-second redraw) exist only while a run is active and the
// log is unfolded.
bool showsLiveStatus(bool isRunning, bool expanded);

// The colour of a phase's icon, label and card outline.
QColor phaseColor(AgentThoughtPhase phase);

// Hours and minutes of `date` in the local time zone, written as `locale` writes a
// short time.
QString timeOfDay(const QDateTime& date, const QLocale& locale = QLocale());

// One entry's card as drawn.
struct ThoughtCard {
    QString icon;                     // symbol name of the phase
    QString label;                    // the phase's label in capitals
    QColor color;                     // the phase colour
    std::optional<QString> stepPill;  // "Step 2/5" when the entry has a step position
    QString time;                     // time of day
    QString text;                     // the entry's text, whole
};
ThoughtCard card(const AgentThoughtEntry& entry, const QLocale& locale = QLocale());

} // namespace PlansThoughtsModel
