#pragma once

#include <QString>

namespace LocalIntentRouter {

// The one INFO line of a routing decision taken without a model:
// "Intent route: <tag> — <first 120 characters of the request>". The request may carry
// a password or key, so the preview is redacted before it is cut.
void logIntentRoute(const QString& tag, const QString& request);

} // namespace LocalIntentRouter
