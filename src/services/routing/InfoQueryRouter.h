#pragma once

#include "models/AgentMode.h"
#include "models/ModelProfile.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class ModelRegistry;

// Answers questions about the agent itself (which model runs, what works without an
// API key, which version this is, whether it reads photos) without asking a model. The
// only facts in the answers are the request's profile, the registry's view of the
// Ollama servers and the agent mode.
namespace InfoQueryRouter {

// Whether the prompt is a question about the agent that this router may answer.
bool matches(const QString& prompt);

// The Markdown answer, or none when the prompt is not for this router. A prompt that
// matches() refuses is still answered when it reads as a question. Runs on the main
// thread; asks the registry (not null) which model really runs and which models are
// loaded. The answer lands in the chat, so a password in the server address is hidden.
QCoro::Task<std::optional<QString>> reply(QString prompt, ModelProfile profile, ModelRegistry* registry,
                                          AgentMode mode);

} // namespace InfoQueryRouter
