#pragma once

#include <QString>

// One step of a distribution or Windows port operation for the agent's live feed: a
// "duzive.distributionLog" notification with "title", "detail" and "body", the last two
// passed through the secret redactor. Any thread.
namespace DistributionLiveFeed {

void post(const QString& title, const QString& detail, const QString& body);

} // namespace DistributionLiveFeed
