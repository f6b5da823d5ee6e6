#pragma once

#include "platform/SecretCache.h"
#include "platform/Setting.h"
#include "services/tools/ToolResult.h"

#include <QString>
#include <functional>

class CancelToken;
class QObject;

// Describes an image file for the agent and the chat. With a Gemini API key the image
// goes inline to the Gemini API together with a question and the model's answer comes
// back; without one, the image is read on this machine by text recognition (tesseract).
// Either way the result is one Markdown-flavoured text beginning "✅ " or "❌ "; nothing
// throws and nothing is empty. Stateless; blocking, so call it from a worker thread
// (the HTTP request waits up to 120 seconds, or until `cancel` fires).
namespace GeminiVisionService {

// The key lives in the secret store (service "DUZIVE", this account), never in the
// user defaults or a log. Used exactly as stored; empty selects on-device reading.
inline constexpr char kApiKeyAccount[] = "ai.geminiApiKey";
inline constexpr char kDefaultBaseUrl[] = "https://generativelanguage.googleapis.com";
// Where the Gemini API is reached (tests point it at a local server); empty text means
// the default.
inline const Setting<QString> baseUrlSetting{"ai.geminiBaseURL", QString::fromLatin1(kDefaultBaseUrl)};

// Where the key is kept, for loading it at start-up.
SecretKey apiKeySecret();
// Waits for the keyring on a worker when the key is not loaded yet; on the main thread
// it answers from the cache only.
QString apiKey();
// Stores the typed text unchanged; an empty text removes the key. The cache has it at
// once; `done` learns on the main thread whether the secret store took it.
void setApiKey(const QString& key, QObject* context = nullptr, std::function<void(bool)> done = {});
QString baseUrl();

// The image described: Gemini's answer with a key, else the on-device reading. A failure
// (no such image, one hidden from the agent (AgentFileRule.h), unreadable data, a bad
// address, the service's error) is not ok; its text says why.
ToolResult analyzeImage(const QString& path, const QString& question, const CancelToken* cancel = nullptr);

// The on-device reading of an image: its recognised text under the heading below. An
// image hidden from the agent is refused.
QString localVisionHeading();
ToolResult localMacVision(const QString& path, const QString& question, const CancelToken* cancel = nullptr);

// The media type sent for a path, by its lower-cased extension.
QString mimeType(const QString& path);

} // namespace GeminiVisionService
