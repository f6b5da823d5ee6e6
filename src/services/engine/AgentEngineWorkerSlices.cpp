#include "services/engine/AgentEngine.h"

void AgentEngine::bumpInstantMicroSlices(const QString& /*toolName*/, const std::optional<QUuid>& jobID)
{
    if (jobID)
        ++m_state.instantMicroSlices[*jobID];
}

qint64 AgentEngine::instantMicroSlices(const QUuid& jobID) const
{
    return m_state.instantMicroSlices.value(jobID, 0);
}
