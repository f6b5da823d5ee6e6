#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QUuid>

// The rules of the rating bar under an agent reply, without pixels.
namespace MessageFeedbackBarModel {

enum class Rating { none, up, down };

// The values the bar writes into the engine's feedback table.
constexpr qint64 thumbsUpValue = 1;
constexpr qint64 thumbsDownValue = -1;

// The rating of one message; a stored value other than 1 or -1 counts as none.
Rating ratingOf(const QHash<QUuid, qint64>& feedback, const QUuid& messageID);

// The table after a click: the entry of `messageID` set to `value`, every other kept.
QHash<QUuid, qint64> rated(QHash<QUuid, qint64> feedback, const QUuid& messageID, qint64 value);

struct Thumb {
    QString symbol;
    QColor color;
};

Thumb thumbsUp(Rating rating);
Thumb thumbsDown(Rating rating);

} // namespace MessageFeedbackBarModel
