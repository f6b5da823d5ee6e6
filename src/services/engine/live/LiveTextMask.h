#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>

// The published values as the views, the sync and the stores may see them: every text a
// value shows, with its secrets masked. LiveState passes each value through here on its
// way in, so no producer can publish a secret by forgetting to mask it, and none needs to
// mask before it publishes. What the engine itself works from (a job's prompt, the user's
// request) is kept as given.
namespace LiveTextMask {

QString masked(const QString& text);
std::optional<QString> masked(const std::optional<QString>& text);
QStringList masked(const QStringList& texts);

// A record with every text its forEachText names masked (a chat row, an activity, a job,
// a thought, a trace event, a work item, a task row, the progress bar, a feed row).
template <typename Record>
    requires requires(Record& record) { Record::forEachText(record, [](auto&) {}); }
Record masked(Record record)
{
    Record::forEachText(record, [](auto& text) { text = masked(text); });
    return record;
}

template <typename T>
QList<T> masked(const QList<T>& values)
{
    QList<T> result;
    result.reserve(values.size());
    for (const T& value : values)
        result.append(masked(value));
    return result;
}

// `values` masked to replace `published`. An entry equal to the published entry it lines
// up with (the list grown at its end or at its front, or trimmed at its front) was masked
// on its way in and is kept as it is: a long list that gains rows costs those rows'
// masking, not the whole list's again. Masking twice changes nothing, so the result is
// that of masking them all.
template <typename T>
QList<T> masked(const QList<T>& values, const QList<T>& published)
{
    const qsizetype grownAtFront = values.size() - published.size();
    qsizetype shift = 0;
    if (grownAtFront > 0 && !published.isEmpty() && values.at(grownAtFront) == published.first())
        shift = -grownAtFront;
    else if (!values.isEmpty())
        shift = std::max<qsizetype>(0, published.indexOf(values.first()));
    QList<T> result;
    result.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const qsizetype at = i + shift;
        result.append(at >= 0 && at < published.size() && values.at(i) == published.at(at) ? values.at(i)
                                                                                             : masked(values.at(i)));
    }
    return result;
}

} // namespace LiveTextMask
