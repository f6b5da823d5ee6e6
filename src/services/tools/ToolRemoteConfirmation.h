#pragma once

#include "models/RequestOrigin.h"
#include "services/tools/ToolSpec.h"

#include <QString>
#include <optional>

// The dispatcher's step between the guards and the handler: a tool declared with
// `confirmWhenRemote`, called for a task from another device, runs only once the user at
// this machine allows it. Blocks the calling worker while the question is open.
namespace ToolExecutor {

// True when a call of the tool `name` (any accepted name) for work of `origin` is put to
// the user here before it runs.
bool confirmsHere(const QString& name, RequestOrigin origin);

// None when the call may run; otherwise the refusal text, and nothing has run.
std::optional<QString> confirmRemoteCall(const ToolCall& call);

// The argument a question names the call by: the first non-empty of the usual main
// arguments (path, command, url, host, ...); empty when there is none.
QString mainArgumentOf(const ToolArgs& args);

} // namespace ToolExecutor
