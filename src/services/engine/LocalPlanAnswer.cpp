#include "services/engine/LocalPlanAnswer.h"

#include "services/engine/AgentEngine.h"

namespace LocalPlanAnswer {

QString activityIcon(const QString& summary)
{
    return summary.startsWith(QStringLiteral("✅")) ? QStringLiteral("checkmark.circle")
                                                    : QStringLiteral("xmark.circle.fill");
}

void show(AgentEngine& engine, const QString& summary)
{
    engine.sessions().appendAppMessage(summary);
    engine.activity().logActivity(activityIcon(summary), QStringLiteral("Finished"), QStringLiteral("Direct action"));
}

} // namespace LocalPlanAnswer
