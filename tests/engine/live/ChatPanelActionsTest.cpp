/*
 * Rates two messages through the panel actions and checks that rating the first again turns its 1
 * into -1 without adding an entry or touching the other message's.
 */
#include "LiveStateFixture.h"

#include "services/engine/live/ChatPanelActions.h"

namespace {

using ChatPanelActionsTest = LiveStateFixture;

TEST_F(ChatPanelActionsTest, RatingAMessageChangesItsEntryOnly)
{
    ChatPanelActions panel{live, rows, statusLine, recorder};
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();

    panel.rateMessage(first, 1);
    panel.rateMessage(second, -1);
    panel.rateMessage(first, -1);

    const QHash<QUuid, qint64> expected{{first, -1}, {second, -1}};
    EXPECT_EQ(live.messageFeedback(), expected);
}

} // namespace
