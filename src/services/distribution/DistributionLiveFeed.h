#pragma once

#include <QString>

// One step of a distribution or Windows port operation for the agent's live feed: a
// "duzive.distributionLog" notification with "title", "detail" and "body", the last two
// passed through the secret redactor, and how the step ended. Any thread.
namespace DistributionLiveFeed {

// A step under way (or a plain note), one that succeeded, one that failed.
enum class Outcome { status, succeeded, failed };

void post(const QString& title, const QString& detail, const QString& body, Outcome outcome);

} // namespace DistributionLiveFeed
