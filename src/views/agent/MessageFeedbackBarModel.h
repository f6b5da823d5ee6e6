#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QUuid>

// The rules of the rating bar under an agent reply, without pixels.
namespace MessageFeedbackBarModel {

enum class Rating { none, up, down };

// The values the bar gives the engine for a click.
constexpr qint64 thumbsUpValue = 1;
constexpr qint64 thumbsDownValue = -1;

// The rating of one message; a stored value other than 1 or -1 counts as none.
Rating ratingOf(const QHash<QUuid, qint64>& feedback, const QUuid& messageID);

struct Thumb {
    QString symbol;
    QColor color;
};

Thumb thumbsUp(Rating rating);
Thumb thumbsDown(Rating rating);

} // namespace MessageFeedbackBarModel
