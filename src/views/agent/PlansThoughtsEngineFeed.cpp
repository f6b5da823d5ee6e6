#include "views/agent/PlansThoughtsEngineFeed.h"

#include "services/engine/live/LiveState.h"
#include "views/agent/PlansThoughtsView.h"
#include "views/common/CoalescedCall.h"

#include <memory>

void feedPlansThoughts(PlansThoughtsView& view, const LiveState& live)
{
    view.setEntries(live.thoughtLog());
    view.setRunning(live.isRunning());
    view.setStartedAt(live.thinkingStartedAt());
    view.setLiveStatus(live.compactLiveStatus());

    // Each connection ends when either side goes: the engine's live state is the sender,
    // the view the context.
    const LiveState* source = &live;
    PlansThoughtsView* target = &view;
    // A step logs its thoughts one at a time; the cards catch up with them once a frame.
    auto* entriesWatch = new QObject(target);
    auto entriesLater = std::make_shared<CoalescedCall>(
        *entriesWatch, [source, target] { target->setEntries(source->thoughtLog()); }, CoalescedCall::Pace::frame);
    QObject::connect(source, &LiveState::thoughtLogChanged, entriesWatch, [entriesLater] { entriesLater->request(); });
    QObject::connect(source, &LiveState::isRunningChanged, target,
                     [source, target] { target->setRunning(source->isRunning()); });
    QObject::connect(source, &LiveState::thinkingStartedAtChanged, target,
                     [source, target] { target->setStartedAt(source->thinkingStartedAt()); });
    QObject::connect(source, &LiveState::compactLiveStatusChanged, target,
                     [source, target] { target->setLiveStatus(source->compactLiveStatus()); });
    QObject::connect(source, &LiveState::thoughtHeaderSecondsChanged, target, [target] { target->refreshHeader(); });
}
