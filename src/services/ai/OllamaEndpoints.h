#pragma once

#include "services/ai/AIClientError.h"

#include <QString>
#include <QStringList>
#include <optional>

class CancelToken;

// Where Ollama servers may be found and which of their models a turn uses. All of these
// block the calling thread.
namespace AIClient {

// The local-network host, the primary URL and this machine's server, each once, without
// slashes at the ends; always begins with the local-network host.
QStringList ollamaEndpointChain(const QString& primary);

// The sorted model names of one server ("/api/tags").
AIOutcome<QStringList> listOllamaModels(const QString& baseURL, const CancelToken* cancel = nullptr);

// A quick probe of "/api/tags": true on status 200.
bool isOllamaReachable(const QString& baseURL, const CancelToken* cancel = nullptr);

// The first server of the chain that answers its probe and lists a usable model.
std::optional<QString> resolveOllamaTarget(const QString& preferred, const QString& primary,
                                           const CancelToken* cancel = nullptr);

// The model names to try on one server, best first; never empty.
QStringList modelsToTry(const QString& preferred, const QString& baseURL,
                        const CancelToken* cancel = nullptr);

// A listed name matches a wanted id when, lower-cased and without ":latest", it equals
// the id, begins with the id and ":", or contains it.
bool ollamaModelMatches(const QString& name, const QString& wantedID);

} // namespace AIClient
