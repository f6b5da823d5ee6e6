#pragma once

#include <QCoroTask>
#include <QString>

class AgentEngine;

// Hands the work done in a cloud project's temp folder back to the cloud, which stays
// the source of truth: the queued edits and the whole folder go up, then the server's
// state comes back down. Main thread; never fails where the caller sees it.
namespace CloudDelivery {

// Nothing for a folder outside the cloud scratch folder or without a cloud project id.
// Otherwise the outcome shows in the chat, the live feed and the progress bar; `reason`
// is the detail of the live-feed entry. Edits that did not reach the server are never
// overwritten by the refresh.
QCoro::Task<void> deliverCloudProjectAfterWork(AgentEngine& engine, QString projectRoot, QString reason);

} // namespace CloudDelivery
