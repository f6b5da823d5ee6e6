#include "services/distribution/DistributionLiveFeed.h"

#include "platform/NotificationHub.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/foundation/SecretRedactor.h"

namespace DistributionLiveFeed {

void post(const QString& title, const QString& detail, const QString& body)
{
    NotificationHub::shared().post(QLatin1String(DistributionNotifications::duziveDistributionLog),
                                   {{QStringLiteral("title"), title},
                                    {QStringLiteral("detail"), SecretRedactor::redact(detail)},
                                    {QStringLiteral("body"), SecretRedactor::redact(body)}});
}

} // namespace DistributionLiveFeed
