#include "services/routing/InfoQueryRouter.h"

#include "platform/Text.h"
#include "services/ai/AIEndpoints.h"
#include "services/account/AppBuildInfo.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/SecretRedactor.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/IntentLexicon.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterProjectPlans.h"
#include "services/understanding/PromptIntentRouter.h"

#include <QStringList>
#include <QUrl>

namespace InfoQueryReplies {

namespace {

QString modeWord(AgentMode mode)
{
    return mode == AgentMode::max ? QStringLiteral("Max") : QStringLiteral("Fast");
}

QString loadedList(const QStringList& loaded)
{
    return loaded.join(QStringLiteral(", "));
}

// Where the Ollama server on the local network answers, as the user would type it.
QString lanOllamaAddress()
{
    return AIClient::lanHostAddress() + QLatin1Char(':') + QString::number(AIClient::EndpointSettings::kOllamaPort);
}

// The remote fallback's host, shown with the port it serves on.
QString remoteFallbackAddress()
{
    const QUrl gateway(AIClient::legacyGatewayBase());
    const QString host = gateway.host().isEmpty() ? AIClient::legacyGatewayBase() : gateway.host();
    return host + QStringLiteral(":8443");
}

QString modelAnswer(const ModelProfile& profile, const ModelProfile& resolved, const OllamaChainProbe::LanModelStatus& status,
                    AgentMode mode)
{
    QString text = QStringLiteral("I'm **DUZIVE** — your local agent (the agent of an AI code editor, working on "
                                  "your own machine).\n\n**You picked:** ");
    text += profile.name + QStringLiteral(" (") + profile.modelID + QStringLiteral(")\n**Actually running:** ")
        + resolved.modelID + QStringLiteral(" on ") + SecretRedactor::redact(profile.baseURL)
        + QStringLiteral("\n**Agent mode:** ")
        + modeWord(mode);
    if (resolved.modelID != profile.modelID) {
        text += QStringLiteral("\n⚠️ \"") + profile.modelID + QStringLiteral("\" is not on the server — using **")
            + resolved.modelID + QStringLiteral("** instead.");
    }
    text += QStringLiteral("\n\n**Loaded on Ollama now:** ");
    text += status.loaded.isEmpty() ? QStringLiteral("none — check ") + lanOllamaAddress() : loadedList(status.loaded);
    text += QStringLiteral("\n\n") + status.note
        + QStringLiteral("\n\nFor coding/photos I auto-pick Max + the best available model when **Auto** is on in the "
                         "model menu.");
    return text;
}

QString versionAnswer(const ModelProfile& profile, const ModelProfile& resolved, const QStringList& loaded, AgentMode mode)
{
    QString text = QStringLiteral("DUZIVE ") + AppBuildInfo::marketingVersion()
        + QStringLiteral(" — an AI-code-editor-class coding agent ") + PlatformWords::onThisMachine()
        + QStringLiteral(".\n\nMode: ");
    text += modeWord(mode) + QStringLiteral(" · Picker: ") + profile.name + QStringLiteral("\nRunning on Ollama: ")
        + resolved.modelID + QStringLiteral("\nLAN models loaded: ")
        + (loaded.isEmpty() ? QStringLiteral("none") : loadedList(loaded));
    text += QStringLiteral("\n\nAsk me to build apps, run SSH, generate photos, or fix websites — or ask questions like "
                           "this one.");
    return text;
}

QString photoAnswer()
{
    return QStringLiteral("Image understanding uses **Google Gemini Vision** (Settings → AI → Gemini API key).\n\n"
                          "Then say:\n• analyze ~/Desktop/photo.png — what's in this image?\n"
                          "• read text in ~/Desktop/screenshot.png\n\n"
                          "Or attach a path after generating an image in Media.");
}

QString apiKeyGuide(const QStringList& loaded)
{
    QString text = QStringLiteral("**Works without API key (LAN):**\n• Ollama chat: ");
    text += loaded.isEmpty() ? QStringLiteral("qwen2.5-coder:7b (pull more with ollama pull)") : loadedList(loaded);
    text += QStringLiteral("\n• SD photos: http://") + AIClient::lanHostAddress()
        + QStringLiteral(":7860 (SD 1.5, CPU ~5 min/image)\n• Tools ") + PlatformWords::onThisMachine()
        + QStringLiteral(" (files, Xcode, SSH, browser)\n\n"
                         "**Needs API key (Settings):**\n"
                         "• **Gemini API key** — read/analyze photos, OCR text in images (Google AI Studio)\n"
                         "• **Open WebUI key** — remote fallback ")
        + remoteFallbackAddress()
        + QStringLiteral("\n• **Meshy** — full 3D GLB export\n• **ElevenLabs** — premium voice for story videos");
    return text;
}

} // namespace

} // namespace InfoQueryReplies

namespace InfoQueryRouter {

namespace {

// A question about the agent itself, its model or how it runs (lower-cased text).
bool asksAboutTheAgent(const QString& t)
{
    return KeywordMatch::containsAny(
        t, {"who are you", "what are you", "what can you do", "what do you do", "how do you work", "how does this work",
            "how does duzive", "are you an ai", "are you a bot", "are you local", "are you running", "which model",
            "what model", "your model", "model are you", "model do you", "model is running", "models are loaded",
            "models are running", "which llm", "what llm", "agent mode", "fast mode", "max mode"});
}

} // namespace

bool matches(const QString& prompt)
{
    const QString lower = prompt.toLower();
    if (LocalIntentRouter::looksLikeImageRequest(lower) || LocalIntentRouter::looksLikeActionTask(lower)
        || LocalIntentRouter::looksLikeCreativeWritingTask(lower))
        return false;
    // "audit duzive systems" asks for the internal feature audit, a local plan, not for facts.
    if (LocalIntentRouter::duziveSystemAuditPlan(prompt, lower))
        return false;
    if (KeywordMatch::equalsAny(lower, {"yes", "no", "ok"}))
        return false;
    if (PromptIntentRouter::classify(prompt) != PromptIntentRouter::Kind::question)
        return false;
    return !KeywordMatch::containsAny(lower, {"create", "make me a"});
}

QCoro::Task<std::optional<QString>> reply(QString prompt, ModelProfile profile, ModelRegistry* registry, AgentMode mode)
{
    namespace R = InfoQueryReplies;
    const QString t = Text::trimmed(prompt.toLower());
    // A request that names a file ("add a line to notes.md", "what is in main.py?") is
    // about that file, for the agent to read or change, never about the agent itself:
    // the canned answer on DUZIVE's model would be no answer to it.
    if (IntentLexicon::namesTextOrCodeFile(t))
        co_return std::nullopt;
    if (!matches(prompt) && !PromptIntentRouter::isQuestion(t))
        co_return std::nullopt;
    const ModelProfile resolved = co_await registry->resolvedProfile(profile);
    const OllamaChainProbe::LanModelStatus status = co_await registry->lanModelStatus();

    if (KeywordMatch::containsAny(t, {"which model", "what model", "who are you"}))
        co_return R::modelAnswer(profile, resolved, status, mode);
    if (KeywordMatch::containsAny(t, {"api key", "what needs", "what works"}))
        co_return R::apiKeyGuide(status.loaded);
    if (t.contains(QLatin1String("version")) || (t.contains(QLatin1String("duzive")) && t.contains(QLatin1String("what"))))
        co_return R::versionAnswer(profile, resolved, status.loaded, mode);
    if (t.contains(QLatin1String("photo")) && KeywordMatch::containsAny(t, {"read", "see", "analyze", "text in"}))
        co_return R::photoAnswer();
    // The model answer is an answer only to a question about the agent: "what is the
    // capital of France?" answered with the agent's model was no answer at all, and the
    // question never reached the model that could answer it.
    if (!asksAboutTheAgent(t))
        co_return std::nullopt;
    co_return R::modelAnswer(profile, resolved, status, mode);
}

} // namespace InfoQueryRouter
