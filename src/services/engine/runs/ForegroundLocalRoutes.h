#pragma once

#include <QCoroTask>
#include <memory>

struct ForegroundParts;
struct ForegroundRun;

// The routes of the foreground run that answer or act without waiting for a model: the
// information, instant and project-status replies and the run-or-launch and direct
// scaffold plans. The walk tests their conditions; each route answers in the chat, sets
// the run's outcome and returns. The coroutines stop touching the parts once their owner (the engine) is gone.
namespace ForegroundLocalRoutes {

// True when the information router answered (the run ends).
QCoro::Task<bool> informationReply(const ForegroundParts* parts, std::shared_ptr<ForegroundRun> run);
// True when an instant reply answered (the run ends).
bool instantReply(const ForegroundParts& parts, ForegroundRun& run);
// Launches the run target through its local plan; always ends the run.
QCoro::Task<void> runOrLaunch(const ForegroundParts* parts, std::shared_ptr<ForegroundRun> run);
// True when the project-status reply answered (the run ends).
bool projectStatus(const ForegroundParts& parts, ForegroundRun& run);
// Scaffolds from a built-in template through its local plan; always ends the run.
QCoro::Task<void> directScaffold(const ForegroundParts* parts, std::shared_ptr<ForegroundRun> run);

} // namespace ForegroundLocalRoutes
