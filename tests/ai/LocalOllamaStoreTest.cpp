/*
 * Checks which local model is picked for a turn from the tools offered, the preferred name and the
 * server's model list, and how the local settings appear in the status line. The choice is tested
 * as a pure table; the status test changes one setting after another and reads the text again.
 */
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/LocalOllamaStore.h"
#include "support/TestHome.h"

#include <QJsonObject>

namespace {

class LocalOllamaStoreTest : public TestHomeFixture {
};

} // namespace

TEST_F(LocalOllamaStoreTest, ModelForTurn)
{
    const QJsonArray tools{QJsonObject{{"name", "read_file"}}};
    struct Case {
        QStringList available;
        std::optional<QJsonArray> tools;
        QString preferred;
        QString expected;
    };
    // With tools a coding model beats an available preferred one; without tools the preferred name
    // wins if the server has it, else another listed model is taken. An empty tools array counts
    // as no tools. Matching ignores case and accepts suffixes such as ":latest", but the result
    // keeps the server's spelling. An empty list gives a built-in name.
    const QList<Case> cases{
        {{}, tools, "llama3", "qwen2.5-coder:7b"},
        {{}, std::nullopt, "llama3", "qwen3:14b"},
        {{"llama3", "qwen2.5-coder:14b"}, tools, "llama3", "qwen2.5-coder:14b"},
        // The preference order wins over the order the server lists.
        {{"codellama:7b", "Qwen2.5-Coder:7b-q4"}, tools, "x", "Qwen2.5-Coder:7b-q4"},
        {{"codellama:7b-instruct:latest", "llama3"}, tools, "x", "codellama:7b-instruct:latest"},
        {{"llama3", "QWEN3:14B:latest"}, tools, "llama3", "QWEN3:14B:latest"},
        {{"deepseek-r1:14b", "llama3"}, std::nullopt, "llama3", "llama3"},
        {{"deepseek-r1:14b", "llama3"}, std::nullopt, "qwen2.5-coder:7b", "deepseek-r1:14b"},
        {{"qwen3:14b", "qwen2.5-coder:7b"}, QJsonArray(), "x", "qwen3:14b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalOllamaStore::modelForTurn({}, c.tools, c.preferred, c.available), c.expected)
            << c.available.join(",").toStdString();
    }
}

TEST_F(LocalOllamaStoreTest, SettingsAndStatus)
{
    UserDefaults& defaults = UserDefaults::standard();
    EXPECT_TRUE(LocalOllamaStore::aiDirectBuild());
    EXPECT_TRUE(LocalOllamaStore::advisorEnabled());
    defaults.setBool("duzive.local.aiDirectBuild", false);
    EXPECT_FALSE(LocalOllamaStore::aiDirectBuild());

    defaults.setString(QLatin1String(AIClient::EndpointKeys::lanHost), "10.1.2.3");
    const QString lan = QStringLiteral("Local Ollama @ http://10.1.2.3:11434 · ");
    EXPECT_EQ(LocalOllamaStore::statusSummary(),
              lan + QStringLiteral("Advisor ON (deepseek-r1:14b → qwen2.5-coder:7b) · step timeout 3600s"));
    defaults.setBool("duzive.local.advisorEnabled", false);
    // Zero and negative limits are shown as the 3600 seconds that really apply, not as stored.
    for (const auto& [stored, shown] : QList<QPair<qint64, QString>>{{0, "3600"}, {-5, "3600"}, {120, "120"}}) {
        defaults.setInteger("duzive.local.stepTimeoutSec", stored);
        EXPECT_EQ(LocalOllamaStore::statusSummary(), lan + "Advisor OFF · step timeout " + shown + "s");
    }
}
