#pragma once

#include "platform/CancelToken.h"
#include "services/understanding/RequestReading.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

struct RunParts;
class ForegroundRunner;
class RunBuildState;

// What happens after the last worker of a hyper army that worked in a project folder: a
// Swift/Xcode project is built and smoke-audited (with up to three re-implementations
// while it is still a placeholder shell), the outcome is told in the chat and on the
// bar, PROJECT.md is written for an app that passes, and the project is delivered where
// delivery is due. Main thread; never throws but for the engine going away.
namespace HyperMissionVerification {

// What the mission left, captured (by value) when its last job ended: the mission state
// is already released when the verification starts.
struct MissionEnd {
    QString projectRoot;
    int workersDone = 0;
    int workersFailed = 0;
    // The army's own prompt, else the last user prompt.
    QString taskPrompt;
    // What the request was read as when the army was launched; used when it was read of
    // `taskPrompt`.
    std::optional<RequestReading> reading = std::nullopt;
};

// Where a verified project goes; the application hands it to the cloud delivery, which
// does nothing for a folder outside the cloud scratch folder.
using Delivery = std::function<QCoro::Task<void>(QString projectRoot, QString reason)>;
Delivery cloudDelivery(const RunParts& parts);

// `cancel` stops the verification between its steps (the user's Stop): it then ends
// quietly, with no verdict and no delivery. `builds` holds the builds the workers ran;
// the verifying build acts for whom the foreground run acts.
QCoro::Task<void> verifyHyperMission(const RunParts& parts, const RunBuildState& builds,
                                     const ForegroundRunner& foreground, MissionEnd end, CancelToken cancel,
                                     Delivery deliver);

// "5 workers done, 1 failed" (with `doneWord` " workers done"): the failed part only
// when a worker failed.
QString countsText(int done, int failed, const QString& doneWord);

// No worker ended done: nothing may claim the work complete. The bar shows the phase
// "Incomplete" with `summary`, and so does the chat.
void reportIncomplete(const RunParts& parts, const QString& summary);

} // namespace HyperMissionVerification
