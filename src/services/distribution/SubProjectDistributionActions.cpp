#include "services/distribution/SubProjectDistributionActions.h"

namespace SubProjectDistributionActions {

QString platformName(Platform platform)
{
    return platform == Platform::iOS ? QStringLiteral("iOS") : QStringLiteral("macOS");
}

QCoro::Task<QString> run(Action, Platform, QString)
{
    // The archive and upload service is not part of this build: every action says so,
    // and the toolbar shows it as the action's failure.
    co_return QStringLiteral("❌ Apple distribution is not available in this build yet.");
}

} // namespace SubProjectDistributionActions
