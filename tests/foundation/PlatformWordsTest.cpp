#include "services/ai/LocalOllamaStore.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/foundation/PlatformWords.h"
#include "services/resources/RemoteOffloadService.h"
#include "services/routing/OllamaChainProbe.h"
#include "services/understanding/LocalIntentRouter.h"
#include "support/TestHome.h"

namespace {

class PlatformWordsTest : public TestHomeFixture {
protected:
    void SetUp() override { LocalOllamaStore::Settings::aiDirectBuild.set(false); }
};

// The chat header and the instant replies tell a Linux user where their tools run: on
// this computer, never on a Mac.
TEST_F(PlatformWordsTest, HeaderAndInstantRepliesSayThisComputer)
{
    const auto reply = [](const char* prompt) {
        return LocalIntentRouter::instantReply(QString::fromUtf8(prompt)).value_or(QStringLiteral("(no reply)"));
    };
    const std::pair<const char*, QString> texts[] = {
        {"header connection line", ConnectionLine::connectionLineFor(QStringLiteral("OK — qwen2.5-coder:7b"))},
        {"local-only connection test", OllamaChainProbe::localOnlyText()},
        {"offload banner", RemoteOffloadService::banner(QStringLiteral("10.0.0.2"))},
        {"greeting", reply("hello")},
        {"how are you", reply("how are you doing")},
        {"are you there", reply("are you there")},
        {"help", reply("?")},
        {"status question", reply("what are you working on right now")},
        {"casual chat", reply("thanks a lot")},
    };
    for (const auto& [name, text] : texts) {
        EXPECT_TRUE(text.contains(QLatin1String("this computer"))) << name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("Mac"))) << name << ": " << text.toStdString();
    }
    EXPECT_EQ(texts[0].second, QStringLiteral("○ qwen2.5-coder:7b reachable — no model has answered yet; tools run on "
                                              "this computer"));
}

// Texts written for a Mac read in this computer's words; texts about Apple targets stay.
TEST(PlatformWordsHostText, MacWordsBecomeThisComputersWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Reveal in Finder", "Show in Files"},
        {"Delete failed: busy\nYou can delete manually in Finder:\n/p", "Delete failed: busy\nYou can delete manually in Files:\n/p"},
        {"Submit with ⌘ + Enter", "Submit with Ctrl + Enter"},
        {"⌘↩ submits, Enter newline", "Ctrl+Enter submits, Enter newline"},
        {"Press ⌘K to clear", "Press Ctrl+K to clear"},
        {"Install ffmpeg: brew install ffmpeg", "Install ffmpeg: sudo apt install ffmpeg"},
        // Debian 12 names what it packages differently, and does not package everything.
        {"In Terminal run: brew install --cask godot", "In a terminal run: sudo apt install godot3"},
        {"Install: brew install --cask dotnet-sdk",
         "Install: sudo apt install dotnet-sdk-8.0 (from Microsoft's package repository)"},
        {"frpc binary not found — install with brew install frp",
         "frpc binary not found — put frpc on PATH (Debian 12 does not package frp)"},
        {"install NSIS with `brew install makensis`", "install NSIS with `sudo apt install nsis`"},
        {".NET SDK not found on this Mac.", ".NET SDK not found on this computer."},
        {"The tools run on your Mac; the models run on servers", "The tools run on this computer; the models run on servers"},
        {"Build a Mac app with Xcode and sign it", "Build a Mac app with Xcode and sign it"},
        {"", ""},
    };
    for (const auto& [mac, host] : cases)
        EXPECT_EQ(PlatformWords::forHost(QString::fromUtf8(mac)), QString::fromUtf8(host)) << mac;
}

} // namespace
