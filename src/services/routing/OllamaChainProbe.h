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

// The profile's own server, then the chain's endpoints other than it.
QStringList withOwnServerFirst(const ModelProfile& profile, const QStringList& chain);

// An Ollama profile moved to the first endpoint that lists its model or, failing that,
// `fallbackModelID` (renamed to say so), its own server asked before the chain's: the
// server the user chose keeps the profile when it has the model. A "32b" model becomes
// the fallback model first. Other providers come back unchanged.
ModelProfile resolve(const ModelProfile& profile, const QString& fallbackModelID, const QStringList& chain,
                     const CancelToken* cancel = nullptr);

// The one-line connection test of a profile. An Ollama profile's own server (or an
// OpenAI-compatible one's, with its key) is what is tested: "OK — " and the models it
// lists, the profile's first, or a text that names the server and what is wrong ("❌ …
// did not answer: …", "⚠️ … does not list …") followed by " · meanwhile " and what
// chainTest() finds. A profile without a server of its own: chainTest(). Only an answer
// of the profile's own server that lists its model (or models) begins with "OK" there.
QString connectionTest(const ModelProfile& profile, const QString& gatewayHost, const QStringList& chain,
                       const CancelToken* cancel = nullptr);
// The test of a profile without a server of its own: the first endpoint of the chain
// with models, else the profile's remote side, else the local-only text.
QString chainTest(const ModelProfile& profile, const QString& gatewayHost, const QStringList& chain,
                  const CancelToken* cancel = nullptr);
// The Ollama and OpenAI-compatible halves of connectionTest().
QString ollamaServerTest(const ModelProfile& profile, const CancelToken* cancel = nullptr);
QString ownServerTest(const ModelProfile& profile, const CancelToken* cancel = nullptr);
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
