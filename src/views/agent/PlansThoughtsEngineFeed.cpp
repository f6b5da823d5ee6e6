#include "views/agent/PlansThoughtsEngineFeed.h"

#include "services/engine/AgentEngine.h"
#include "views/agent/PlansThoughtsView.h"

void feedPlansThoughts(PlansThoughtsView& view, AgentEngine& engine)
{
    view.setEntries(engine.thoughtLog());
    view.setRunning(engine.isRunning());
    view.setStartedAt(engine.thinkingStartedAt());
    view.setLiveStatus(engine.compactLiveStatus());

    // Each connection ends when either side goes: the engine is the sender, the view
    // the context.
    AgentEngine* source = &engine;
    PlansThoughtsView* target = &view;
    QObject::connect(source, &AgentEngine::thoughtLogChanged, target,
                     [source, target] { target->setEntries(source->thoughtLog()); });
    QObject::connect(source, &AgentEngine::isRunningChanged, target,
                     [source, target] { target->setRunning(source->isRunning()); });
    QObject::connect(source, &AgentEngine::thinkingStartedAtChanged, target,
                     [source, target] { target->setStartedAt(source->thinkingStartedAt()); });
    QObject::connect(source, &AgentEngine::compactLiveStatusChanged, target,
                     [source, target] { target->setLiveStatus(source->compactLiveStatus()); });
    QObject::connect(source, &AgentEngine::thoughtHeaderSecondsChanged, target, [target] { target->refreshHeader(); });
}
