#include "RoutingServers.h"

#include "services/account/AppBuildInfo.h"
#include "services/routing/InfoQueryRouter.h"

#include <QCoroTask>

namespace {

class InfoQueryRouterTest : public RoutingServersFixture {
protected:
    QString ask(const char* prompt, const ModelProfile& profile, AgentMode mode = AgentMode::fast)
    {
        const std::optional<QString> answer =
            QCoro::waitFor(InfoQueryRouter::reply(QString::fromUtf8(prompt), profile, registry.get(), mode));
        return answer.value_or(QStringLiteral("<none>"));
    }

    // What the Ollama servers list when every preset's model is pulled.
    const QStringList presetModels{"deepseek-r1:14b-q4", "qwen2.5-coder:7b", "qwen3:14b"};
    const ModelProfile picked = ModelProfile::composerFast();
    const QString modelTail = QStringLiteral(
        "\n\nFor coding/photos I auto-pick Max + the best available model when **Auto** is on in the model menu.");
};

} // namespace

TEST_F(InfoQueryRouterTest, WhichPromptsItTakes)
{
    struct Case {
        const char* prompt;
        bool matches;
    };
    const Case cases[] = {
        {"which model are you using?", true},
        {"what version is this?", true},
        {"who are you", true},
        {"ok", false},
        {"yes", false},
        {"no", false},
        {"build me a calculator app", false},           // an action
        {"write a poem about rain", false},             // creative writing
        {"generate an image of a red fox", false},      // a picture
        {"which model should I create?", false},        // "create"
        {"what can you make me a list of?", false},     // "make me a"
        {"audit duzive systems", false},                // the internal feature audit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        EXPECT_EQ(InfoQueryRouter::matches(QString::fromUtf8(c.prompt)), c.matches);
    }
}

TEST_F(InfoQueryRouterTest, PromptsNotForItGetNoAnswer)
{
    setOllama(presetModels);
    for (const char* prompt : {"ok", "yes", "no", "build me a calculator app", "write a poem about rain",
                               // About a file, for the agent, whatever the words read as.
                               "Add a line to notes.md saying hello", "what is in notes.md?", "explain main.py",
                               // Questions on the world, not on the agent: for the model.
                               "what is the capital of France and why", "how do I reverse a list in python?",
                               "can you tell me what a linked list is?", "why is the sky blue?",
                               "how do I train a machine learning model?", "what is my app running on port 3000?"}) {
        SCOPED_TRACE(prompt);
        EXPECT_EQ(ask(prompt, picked), "<none>");
    }
}

TEST_F(InfoQueryRouterTest, AnswersWithNoModelsOnTheServers)
{
    setOllama(std::nullopt);
    const QString lanOllama = lan.host() + ":11434";
    const QString unreachable = "Ollama unreachable — try: ollama serve (localhost) or check " + lanOllama;

    const QString modelAnswer = ask("which model are you using?", picked, AgentMode::max);
    EXPECT_TRUE(modelAnswer.startsWith("I'm **DUZIVE** — your local agent (")) << modelAnswer.toStdString();
    EXPECT_TRUE(modelAnswer.endsWith(").\n\n**You picked:** Dirodovo 2.5 Zuvo (qwen3:14b)\n**Actually running:** "
                                     "qwen3:14b on "
                                     + picked.baseURL + "\n**Agent mode:** Max\n\n**Loaded on Ollama now:** none — check "
                                     + lanOllama + "\n\n" + unreachable + modelTail))
        << modelAnswer.toStdString();

    // "who are you" and a question on how the agent works get the model answer too.
    EXPECT_EQ(ask("who are you", picked, AgentMode::max), modelAnswer);
    EXPECT_EQ(ask("how does this work?", picked, AgentMode::max), modelAnswer);
    // Refused by matches() for "create", answered because it reads as a question.
    EXPECT_EQ(ask("which model should I create?", picked, AgentMode::max), modelAnswer);

    const QString version = ask("what version is this?", picked);
    EXPECT_TRUE(version.startsWith("DUZIVE " + AppBuildInfo::marketingVersion() + " — ")) << version.toStdString();
    EXPECT_TRUE(version.endsWith(" agent on this computer.\n\nMode: Fast · Picker: Dirodovo 2.5 Zuvo\nRunning on Ollama: "
                                 "qwen3:14b\nLAN models loaded: none\n\nAsk me to build apps, run SSH, generate "
                                 "photos, or fix websites — or ask questions like this one."))
        << version.toStdString();
    EXPECT_EQ(ask("what is duzive?", picked), version);
    EXPECT_EQ(ask("what version can read photos?", picked), version); // the version test comes first

    EXPECT_EQ(ask("what works without an api key?", picked),
              "**Works without API key (LAN):**\n• Ollama chat: qwen2.5-coder:7b (pull more with ollama pull)\n"
              "• SD photos: http://"
                  + lan.host()
                  + ":7860 (SD 1.5, CPU ~5 min/image)\n• Tools on this computer (files, Xcode, SSH, browser)\n\n"
                    "**Needs API key (Settings):**\n"
                    "• **Gemini API key** — read/analyze photos, OCR text in images (Google AI Studio)\n"
                    "• **Open WebUI key** — remote fallback 127.0.0.1:8443\n"
                    "• **Meshy** — full 3D GLB export\n• **ElevenLabs** — premium voice for story videos");

    EXPECT_EQ(ask("what can you read in a photo?", picked),
              "Image understanding uses **Google Gemini Vision** (Settings → AI → Gemini API key).\n\nThen say:\n"
              "• analyze ~/Desktop/photo.png — what's in this image?\n• read text in ~/Desktop/screenshot.png\n\n"
              "Or attach a path after generating an image in Media.");
}

TEST_F(InfoQueryRouterTest, AnswersWithThePresetModelsLoaded)
{
    setOllama(presetModels);
    const QString loaded = "deepseek-r1:14b-q4, qwen2.5-coder:7b, qwen3:14b";

    const QString modelAnswer = ask("what model is running?", picked);
    EXPECT_TRUE(modelAnswer.endsWith("**Actually running:** qwen3:14b on " + picked.baseURL
                                     + "\n**Agent mode:** Fast\n\n**Loaded on Ollama now:** " + loaded
                                     + "\n\nAll Ollama presets loaded" + modelTail))
        << modelAnswer.toStdString();
    EXPECT_FALSE(modelAnswer.contains("⚠️"));

    EXPECT_TRUE(ask("what version is this?", picked).contains("\nLAN models loaded: " + loaded + "\n\n"));
    EXPECT_TRUE(ask("what needs an api key?", picked).startsWith("**Works without API key (LAN):**\n• Ollama chat: "
                                                                 + loaded + "\n• SD photos: "));

    // A picked model the servers lack: the registry runs its fallback, and a line of
    // its own after the mode says so.
    setOllama(QStringList{"qwen3:14b"});
    ModelProfile missing = profileOf("Mine", AIProviderKind::ollama, "llama3");
    missing.baseURL = QStringLiteral("http://127.0.0.9:1");
    const QString warned = ask("which model are you using?", missing);
    EXPECT_TRUE(warned.contains("**You picked:** Mine (llama3)\n**Actually running:** qwen3:14b on http://127.0.0.9:1"
                                "\n**Agent mode:** Fast\n⚠️ \"llama3\" is not on the server — using **qwen3:14b** "
                                "instead.\n\n**Loaded on Ollama now:** qwen3:14b\n\nOnly on server: "))
        << warned.toStdString();
    // A password in the picked server's address stays out of the chat.
    missing.baseURL = QStringLiteral("http://admin:hunter2secret@127.0.0.9:1");
    EXPECT_FALSE(ask("which model are you using?", missing).contains("hunter2secret"));

    // The version answer carries neither the warning nor the note.
    const QString version = ask("what version is this?", missing);
    EXPECT_FALSE(version.contains("⚠️"));
    EXPECT_FALSE(version.contains("Only on server"));
    EXPECT_TRUE(version.contains("Picker: Mine\nRunning on Ollama: qwen3:14b\n"));
}
