/*
 * Packs one progress step into a notification, redacting detail and body before they reach any
 * listener. The title is passed on as given.
 */
#include "services/distribution/DistributionLiveFeed.h"

#include "platform/NotificationHub.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/foundation/SecretRedactor.h"

namespace DistributionLiveFeed {

void post(const QString& title, const QString& detail, const QString& body, Outcome outcome)
{
    QVariantMap userInfo{{QStringLiteral("title"), title},
                         {QStringLiteral("detail"), SecretRedactor::redact(detail)},
                         {QStringLiteral("body"), SecretRedactor::redact(body)}};
    // A running step leaves the key out altogether, so listeners must test for its presence before
    // reading it: false means failed, not unfinished.
    if (outcome != Outcome::status)
        userInfo.insert(QLatin1String(DistributionNotifications::logSucceeded), outcome == Outcome::succeeded);
    NotificationHub::shared().post(QLatin1String(DistributionNotifications::duziveDistributionLog), userInfo);
}

} // namespace DistributionLiveFeed
