/*
 * Maps a message's stored number to a rating, and that rating to the symbol and color of each
 * thumb.
 */
#include "views/agent/MessageFeedbackBarModel.h"

#include "theme/StudioTheme.h"

namespace MessageFeedbackBarModel {

Rating ratingOf(const QHash<QUuid, qint64>& feedback, const QUuid& messageID)
{
    // A message without an entry ends up like one stored as 0: none.
    const auto it = feedback.constFind(messageID);
    if (it == feedback.constEnd())
        return Rating::none;
    if (*it == thumbsUpValue)
        return Rating::up;
    if (*it == thumbsDownValue)
        return Rating::down;
    return Rating::none;
}

Thumb thumbsUp(Rating rating)
{
    // Both thumbs are given the same rating, so at most one of them is filled.
    if (rating == Rating::up)
        return {QStringLiteral("hand.thumbsup.fill"), StudioTheme::systemGreen()};
    return {QStringLiteral("hand.thumbsup"), StudioTheme::muted()};
}

Thumb thumbsDown(Rating rating)
{
    if (rating == Rating::down)
        return {QStringLiteral("hand.thumbsdown.fill"), StudioTheme::systemRed()};
    return {QStringLiteral("hand.thumbsdown"), StudioTheme::muted()};
}

} // namespace MessageFeedbackBarModel
