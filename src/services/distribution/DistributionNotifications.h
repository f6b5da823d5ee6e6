#pragma once

// Process-wide notifications of the distribution services, posted on NotificationHub.
namespace DistributionNotifications {

// A progress line of the distribution, Windows deployment and game-ROM services or of
// the deployment pipeline: "title", "detail" and "body", all texts, all optional, and
// `logSucceeded` for a step that ended.
inline constexpr const char* duziveDistributionLog = "duzive.distributionLog";

// The key of a progress line's end, a Bool: true for a step that succeeded, false for
// one that failed; absent while a step is under way or for a plain note. The
// auto-update log line carries it too.
inline constexpr const char* logSucceeded = "succeeded";

// The workspace saved a file of the program's own source tree: "path" (text).
inline constexpr const char* duziveSourceFileSaved = "duzive.sourceFileSaved";

} // namespace DistributionNotifications
