#pragma once

#include "models/ModelProfile.h"
#include "services/ai/AIClientError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class CancelToken;

// What the Ollama endpoint chain offers, asked one endpoint after another in chain order
// until one answers. Every function blocks the calling thread (run them on the work
// pool); each request is bounded by the model-list time-out.
namespace OllamaChainProbe {

// Some endpoint lists its models (an empty list counts).
bool anyReachable(const QStringList& chain, const CancelToken* cancel = nullptr);
// The list of the first endpoint that answers; the last endpoint's error when none does.
AIOutcome<QStringList> listOnAnyEndpoint(const QStringList& chain, const CancelToken* cancel = nullptr);
// Whether `baseURL` (without one: the first answering endpoint) lists the model. Any
// failure is false.
bool isModelAvailable(const QString& modelID, const std::optional<QString>& baseURL, const QStringList& chain,
                      const CancelToken* cancel = nullptr);

// An Ollama profile moved to the first endpoint that lists its model or, failing that,
// `fallbackModelID` (renamed to say so); a "32b" model becomes the fallback model first.
// Other providers come back unchanged.
ModelProfile resolve(const ModelProfile& profile, const QString& fallbackModelID, const QStringList& chain,
                     const CancelToken* cancel = nullptr);

// The one-line connection test: the first endpoint with models, else the profile's remote
// side, else the local-only text. Always begins with "OK".
QString connectionTest(const ModelProfile& profile, const QString& gatewayHost, const QStringList& chain,
                       const CancelToken* cancel = nullptr);
// The connection test's answer when neither Ollama nor a remote provider answers.
QString localOnlyText();

struct LanModelStatus {
    QStringList loaded;
    QString note;
};
// The listed models and which of `presets` (their Ollama ones) the server still lacks.
LanModelStatus lanModelStatus(const QList<ModelProfile>& presets, const QString& lanHost, const QStringList& chain,
                              const CancelToken* cancel = nullptr);

} // namespace OllamaChainProbe
