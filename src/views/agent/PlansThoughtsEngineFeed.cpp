#include "views/agent/PlansThoughtsEngineFeed.h"

#include "services/engine/AgentEngine.h"
#include "views/agent/PlansThoughtsView.h"

void feedPlansThoughts(PlansThoughtsView& view, AgentEngine& engine)
{
    view.setEntries(engine.live().thoughtLog());
    view.setRunning(engine.live().isRunning());
    view.setStartedAt(engine.live().thinkingStartedAt());
    view.setLiveStatus(engine.live().compactLiveStatus());

    // Each connection ends when either side goes: the engine's live state is the sender,
    // the view the context.
    LiveState* source = &engine.live();
    PlansThoughtsView* target = &view;
    QObject::connect(source, &LiveState::thoughtLogChanged, target,
                     [source, target] { target->setEntries(source->thoughtLog()); });
    QObject::connect(source, &LiveState::isRunningChanged, target,
                     [source, target] { target->setRunning(source->isRunning()); });
    QObject::connect(source, &LiveState::thinkingStartedAtChanged, target,
                     [source, target] { target->setStartedAt(source->thinkingStartedAt()); });
    QObject::connect(source, &LiveState::compactLiveStatusChanged, target,
                     [source, target] { target->setLiveStatus(source->compactLiveStatus()); });
    QObject::connect(source, &LiveState::thoughtHeaderSecondsChanged, target, [target] { target->refreshHeader(); });
}
