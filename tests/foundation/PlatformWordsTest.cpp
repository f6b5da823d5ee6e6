#include "services/ai/LocalOllamaStore.h"
#include "services/engine/live/ConnectionLine.h"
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
        {"casual chat", reply("what do you think about tabs")},
    };
    for (const auto& [name, text] : texts) {
        EXPECT_TRUE(text.contains(QLatin1String("this computer"))) << name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("Mac"))) << name << ": " << text.toStdString();
    }
    EXPECT_EQ(texts[0].second, QStringLiteral("● Connected — tools run on this computer automatically"));
}

} // namespace
