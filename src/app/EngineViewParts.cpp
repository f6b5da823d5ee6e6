#include "app/EngineViewParts.h"

#include "app/AgentEngineChatGateway.h"
#include "services/engine/AgentEngine.h"
#include "services/jobs/AgentTaskManager.h"

#include <QPointer>

AgentViewParts EngineViewParts::of(AgentEngine& engine)
{
    const QPointer<AgentEngine> weak(&engine);
    return AgentViewParts{
        .live = engine.live(),
        .runs = engine.runs(),
        .chatPanel = engine.chatPanel(),
        .tasks = engine.taskManager(),
        .missions = engine.missions(),
        .todoQueue = engine.runs().todos().queue(),
        .sessions = engine.sessions(),
        // A panel kept for later may be asked after the engine went at shutdown.
        .clearTerminalLog =
            [weak] {
                if (weak)
                    weak->activity().clearLog();
            },
        // Asked as a chat panel is made, while the engine is there; the gateway holds it weakly.
        .chatGateway = [agent = &engine]() -> std::unique_ptr<ChatEngineGateway> {
            return std::make_unique<AgentEngineChatGateway>(*agent);
        },
    };
}
