#include "services/understanding/IntentRouteLog.h"

#include "platform/Text.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"

namespace LocalIntentRouter {

void logIntentRoute(const QString& tag, const QString& request)
{
    const QString preview = Text::prefix(SecretRedactor::redact(request), 120);
    StudioLog::info(QStringLiteral("Intent route: ") + tag + QStringLiteral(" — ") + preview);
}

} // namespace LocalIntentRouter
