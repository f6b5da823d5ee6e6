#pragma once

#include "models/ChatMessage.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class ActivityRecorder;
class EngineHostServices;
class LiveState;
class ProgressReporter;
class QObject;

// Hands the work done in a cloud project's temp folder back to the cloud, which stays
// the source of truth: the queued edits and the whole folder go up, then the server's
// state comes back down. Main thread; never fails where the caller sees it.
namespace CloudDelivery {

// The engine's parts the delivery reports through.
struct Siblings {
    const LiveState& live;
    ActivityRecorder& activity;
    ProgressReporter& progress;
    // A chat row in DUZIVE's own words, reporting `failure`.
    std::function<void(const QString& text, ChatFailureKind failure)> appendAppMessage;
    // Null when nothing is pushed.
    EngineHostServices* hostServices;
    // The owner whose end ends the delivery at its next wait (the engine); the parts
    // above live as long as it.
    QObject& context;
};

// Nothing for a folder outside the cloud scratch folder or without a cloud project id.
// Otherwise the outcome shows in the chat, the live feed and the progress bar; `reason`
// is the detail of the live-feed entry. Edits that did not reach the server are never
// overwritten by the refresh.
QCoro::Task<void> deliverCloudProjectAfterWork(Siblings parts, QString projectRoot, QString reason);

} // namespace CloudDelivery
