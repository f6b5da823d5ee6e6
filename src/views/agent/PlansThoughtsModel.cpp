/*
 * Decides the log's texts, symbols and colours as plain functions of their arguments, with no
 * widgets and no stored state of the log. The current time and the locale are passed in, so the
 * same arguments give the same elapsed text. headerStatus builds on elapsed, and card gathers the
 * phase colour, the time of day and the entry's own texts into the one value a card widget needs.
 */
#include "views/agent/PlansThoughtsModel.h"

#include "theme/StudioTheme.h"

#include <QRegularExpression>

namespace PlansThoughtsModel {

std::optional<QString> elapsed(const std::optional<QDateTime>& startedAt, const QDateTime& now)
{
    if (!startedAt)
        return std::nullopt;
    // Integer division truncates toward zero, so anything under a second (or before the
    // start) reads as the 1 s minimum.
    const qint64 seconds = qMax<qint64>(1, startedAt->msecsTo(now) / 1000);
    // A span of 12900 ms reads "Thinking for 12s"; 400 ms divides to 0 and is raised to 1.
    return QStringLiteral("Thinking for %1s").arg(seconds);
}

QString headerStatus(bool isRunning, const std::optional<QDateTime>& startedAt, const QDateTime& now)
{
    if (!isRunning)
        return QStringLiteral("Complete");
    const std::optional<QString> text = elapsed(startedAt, now);
    if (text && !text->isEmpty())
        return *text;
    // Reached while a run is active but no start time is known.
    return QStringLiteral("Analyzing\u2026");
}

QString chevronSymbol(bool expanded)
{
    return expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QString headerSymbol()
{
    return QStringLiteral("brain.head.profile");
}

QString emptyText(bool isRunning)
{
    return isRunning ? QStringLiteral("Building plan\u2026")
                     : QStringLiteral("No thoughts yet \u2014 send a task or drop a screenshot.");
}

QString liveStatusText(const QString& liveStatus)
{
    return liveStatus.isEmpty() ? QStringLiteral("Planning next moves\u2026") : liveStatus;
}

bool showsLiveStatus(bool isRunning, bool expanded)
{
    return isRunning && expanded;
}

QColor phaseColor(AgentThoughtPhase phase)
{
    // There is no default case, so a compiler can warn when a new phase is left out here. A value
    // outside the listed ones falls through to the muted colour below.
    switch (phase) {
    case AgentThoughtPhase::situation:
        return StudioTheme::systemBlue();
    case AgentThoughtPhase::understanding:
    case AgentThoughtPhase::route:
        return StudioTheme::systemIndigo();
    case AgentThoughtPhase::reasoning:
    case AgentThoughtPhase::vision:
        return StudioTheme::systemPurple();
    case AgentThoughtPhase::diagnosis:
        return StudioTheme::systemOrange();
    case AgentThoughtPhase::plan:
        return StudioTheme::systemCyan();
    case AgentThoughtPhase::step:
        return StudioTheme::accent();
    case AgentThoughtPhase::tool:
        return StudioTheme::systemYellow();
    case AgentThoughtPhase::worker:
        return StudioTheme::systemMint();
    case AgentThoughtPhase::done:
        return StudioTheme::systemGreen();
    }
    return StudioTheme::muted();
}

QString timeOfDay(const QDateTime& date, const QLocale& locale)
{
    // An invalid date gives an empty text instead of a made-up time.
    if (!date.isValid())
        return {};
    // The locale's short time format, with its own 12- or 24-hour form and separators;
    // some (the C locale) add seconds, which the card leaves out with their separator.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    // A format of "HH:mm:ss" becomes "HH:mm", and "HH.mm.ss" becomes "HH.mm"; one without seconds,
    // such as "h:mm AP", passes unchanged.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(date.toLocalTime().time(), format);
}

ThoughtCard card(const AgentThoughtEntry& entry, const QLocale& locale)
{
    return ThoughtCard{
        icon(entry.phase),
        label(entry.phase).toUpper(),
        phaseColor(entry.phase),
        entry.stepLabel(),
        timeOfDay(entry.date, locale),
        entry.text,
    };
}

} // namespace PlansThoughtsModel
