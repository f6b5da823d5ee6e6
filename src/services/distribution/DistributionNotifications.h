#pragma once

// Process-wide notifications of the distribution services, posted on NotificationHub.
namespace DistributionNotifications {

// A progress line of the distribution, Windows deployment and game-ROM services or of
// the deployment pipeline: "title", "detail" (may begin with "✅" or "❌") and "body",
// all texts, all optional.
inline constexpr const char* duziveDistributionLog = "duzive.distributionLog";

// The workspace saved a file of the program's own source tree: "path" (text).
inline constexpr const char* duziveSourceFileSaved = "duzive.sourceFileSaved";

} // namespace DistributionNotifications
