/*
 * Checks how the stored provider, model, base URL and key combine into one answer: whether the
 * frontier model is active, and from that the status text and the step timeout. Plain settings are
 * written straight into the shared UserDefaults, while the key goes through setApiKey into the
 * SecretStore and is reported done by a callback. The slow-keyring tests hold the secret store
 * behind a gate to separate two kinds of caller: the main thread gets an interim answer at once, a
 * worker blocks until the key arrives. The remaining tests pin the provider table, the host
 * settings and the fallback for bad timeout values.
 */
#include "platform/SecretStore.h"
#include "platform/WorkPool.h"
#include "platform/UserDefaults.h"
#include "services/ai/AgentStepTimeout.h"
#include "services/ai/FrontierModelStore.h"
#include "support/GatedSecretStore.h"
#include "support/TestHome.h"

#include <QTest>
#include <functional>

namespace {

// The settings are shared by the whole process, and NothingStored passes only when no value of
// another test is left, so the tests lean on the fixture for a blank start.
class FrontierModelStoreTest : public TestHomeFixture {
protected:
    UserDefaults& defaults = UserDefaults::standard();
};

} // namespace

TEST_F(FrontierModelStoreTest, NothingStored)
{
    EXPECT_EQ(FrontierModelStore::provider(), FrontierProvider::gemini);
    EXPECT_EQ(FrontierModelStore::model(), "gemini-2.0-flash");
    EXPECT_FALSE(FrontierModelStore::isActive());
    EXPECT_EQ(FrontierModelStore::statusSummary(),
              QStringLiteral("Frontier model OFF — using local Ollama (limited quality)."));
}

TEST_F(FrontierModelStoreTest, CustomProviderWithoutURLIsInactive)
{
    // Key and URL are both missing here, yet the status names just the key: the key is checked
    // first, and the URL message appears once setApiKey has run.
    defaults.setBool(FrontierModelStore::Keys::enabled, true);
    defaults.setString(FrontierModelStore::Keys::provider, "custom");
    EXPECT_EQ(FrontierModelStore::statusSummary(), QStringLiteral("Frontier ON but no API key set."));
    FrontierModelStore::setApiKey("k");
    EXPECT_FALSE(FrontierModelStore::isActive());
    EXPECT_EQ(FrontierModelStore::statusSummary(),
              QStringLiteral("Frontier ON but base URL missing (set Custom URL)."));
    // The leading space survives in baseURL(), unlike the host settings further down, which are
    // trimmed before use.
    defaults.setString(FrontierModelStore::Keys::customBaseURL, " http://127.0.0.1:1/v1");
    EXPECT_EQ(FrontierModelStore::baseURL(), " http://127.0.0.1:1/v1"); // as stored
    EXPECT_TRUE(FrontierModelStore::isActive());
}

TEST_F(FrontierModelStoreTest, GroqWithBlankModelUsesItsDefault)
{
    defaults.setBool(FrontierModelStore::Keys::enabled, true);
    defaults.setString(FrontierModelStore::Keys::provider, "groq");
    // Spaces and a line break count as no model, so the name comes from groq's own default and not
    // from gemini's, the provider used when none is stored.
    defaults.setString(FrontierModelStore::Keys::model, " \n ");
    FrontierModelStore::setApiKey("gsk");
    EXPECT_TRUE(FrontierModelStore::isActive());
    EXPECT_EQ(FrontierModelStore::statusSummary(),
              QStringLiteral("Frontier ON — Groq (FREE, fast) · llama-3.3-70b-versatile"));
}

TEST_F(FrontierModelStoreTest, KeyLivesInTheSecretStoreOnly)
{
    // Three states: empty while the callback has not run, then true or false for the outcome of
    // the write.
    std::optional<bool> stored;
    FrontierModelStore::setApiKey("sk-secret", nullptr, [&](bool ok) { stored = ok; });
    // Read without waiting for the callback: a key that was just set must be visible at once, even
    // though saving it is reported later.
    EXPECT_EQ(FrontierModelStore::apiKey(), "sk-secret");
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.has_value(); }, 10000));
    EXPECT_TRUE(*stored);
    EXPECT_FALSE(defaults.contains(FrontierModelStore::Keys::apiKey));
    EXPECT_EQ(SecretStore::shared().read(FrontierModelStore::secretService, FrontierModelStore::Keys::apiKey).value(),
              QString("sk-secret"));

    // Without the reset the next wait would end immediately on the result of the first call.
    stored.reset();
    FrontierModelStore::setApiKey(QString(), nullptr, [&](bool ok) { stored = ok; });
    EXPECT_EQ(FrontierModelStore::apiKey(), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.has_value(); }, 10000));
    // Setting an empty key deletes the entry, so the read gives nullopt and not an empty string.
    EXPECT_EQ(SecretStore::shared().read(FrontierModelStore::secretService, FrontierModelStore::Keys::apiKey).value(),
              std::nullopt);
}

// A key kept by an earlier run, in a keyring that takes its time to answer.
class FrontierSlowKeyringTest : public FrontierModelStoreTest {
protected:
    void SetUp() override
    {
        auto held = std::make_unique<GatedSecretStore>();
        // Taken before the move below, which leaves `held` empty; the tests work the gate through
        // this pointer.
        keyring = held.get();
        // The key goes in while the gate is still open. After close() a read is held until a test
        // calls open().
        keyring->write(FrontierModelStore::secretService, FrontierModelStore::Keys::apiKey, "sk-kept");
        keyring->close();
        SecretStore::install(std::move(held));
        defaults.setBool(FrontierModelStore::Keys::enabled, true);
        defaults.setString(FrontierModelStore::Keys::provider, "groq");
    }
    // A failed ASSERT leaves the test body early, perhaps with a reader still held at the gate;
    // opening it here lets that reader finish.
    void TearDown() override { keyring->open(); }

    GatedSecretStore* keyring = nullptr; // owned by the installed store until the test home goes
};

TEST_F(FrontierSlowKeyringTest, StatusAndStepTimeOutAnswerBeforeTheKeyringDoes)
{
    // On the main thread a key that is still being read counts as no key, so the provider is
    // inactive for now and the step timeout is the local 3600 seconds.
    EXPECT_FALSE(FrontierModelStore::isActive());
    EXPECT_EQ(FrontierModelStore::statusSummary(), QStringLiteral("Frontier ON but no API key set."));
    EXPECT_EQ(stepTimeoutSeconds(AgentMode::max), 3600.0);
    EXPECT_EQ(FrontierModelStore::apiKey(), QString()) << "the main thread does not wait";
    // Makes sure a read has really reached the gate, so that open() below releases it and the
    // later answers come from the keyring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyring->waiting() == 1; }, 10000));

    keyring->open();
    // Polled because the key arrives some time after the gate opens; from then on the same calls
    // give the groq status and 45 seconds.
    ASSERT_TRUE(QTest::qWaitFor([] { return FrontierModelStore::isActive(); }, 10000));
    EXPECT_EQ(FrontierModelStore::statusSummary(),
              QStringLiteral("Frontier ON — Groq (FREE, fast) · llama-3.3-70b-versatile"));
    EXPECT_EQ(stepTimeoutSeconds(AgentMode::fast), 45.0);
    EXPECT_EQ(FrontierModelStore::apiKey(), "sk-kept");
}

TEST_F(FrontierSlowKeyringTest, AWorkerWaitsForTheKey)
{
    QFuture<QString> key = WorkPool::run([] { return FrontierModelStore::apiKey(); });
    // Must come before the isFinished() check: a worker that has not started is unfinished too,
    // and the check would then prove nothing about waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyring->waiting() == 1; }, 10000));
    EXPECT_FALSE(key.isFinished());
    // Has to happen before result(), which blocks this thread until the worker returns; with the
    // gate closed neither would go on.
    keyring->open();
    EXPECT_EQ(key.result(), "sk-kept");
}

// The same question that gets an interim false on the main thread blocks on a worker, so the
// worker receives the final answer, true.
TEST_F(FrontierSlowKeyringTest, AWorkerAsksWhetherTheProviderIsActiveAndWaits)
{
    QFuture<bool> active = WorkPool::run([] { return FrontierModelStore::isActive(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyring->waiting() == 1; }, 10000));
    EXPECT_FALSE(active.isFinished());
    keyring->open();
    EXPECT_TRUE(active.result());
}

TEST_F(FrontierModelStoreTest, APlainKeyInTheDefaultsMovesToTheSecretStore)
{
    defaults.setBool(FrontierModelStore::Keys::enabled, true);
    defaults.setString(FrontierModelStore::Keys::apiKey, "sk-plain");
    // Asking for the state is enough to pick up the plain key: right after this call it is gone
    // from the defaults, and apiKey() still returns it.
    EXPECT_TRUE(FrontierModelStore::isActive());
    EXPECT_FALSE(defaults.contains(FrontierModelStore::Keys::apiKey));
    EXPECT_EQ(FrontierModelStore::apiKey(), "sk-plain");
    // The write into the secret store finishes later than the removal from the defaults, so the
    // entry is polled for.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return SecretStore::shared().read(FrontierModelStore::secretService, FrontierModelStore::Keys::apiKey).value()
                   == QString("sk-plain");
        },
        10000));

    // An empty plain value is dropped without touching the stored key.
    FrontierModelStore::setApiKey("sk-new");
    defaults.setString(FrontierModelStore::Keys::apiKey, "");
    EXPECT_EQ(FrontierModelStore::apiKey(), "sk-new");
    EXPECT_FALSE(defaults.contains(FrontierModelStore::Keys::apiKey));
}

TEST_F(FrontierModelStoreTest, StepTimeout)
{
    EXPECT_EQ(stepTimeoutSeconds(AgentMode::fast), 3600.0);

    defaults.setBool(FrontierModelStore::Keys::enabled, true);
    // Being enabled is not enough. Without a key the provider is inactive and the local limit
    // applies.
    EXPECT_EQ(stepTimeoutSeconds(AgentMode::max), 3600.0) << "enabled without a key";

    // From here the local limit is 120, so the checks below can tell it from the one-hour default
    // and from the 45 seconds of an active frontier model.
    localStepTimeoutSeconds.set(120);
    EXPECT_EQ(stepTimeoutSeconds(AgentMode::max), 120.0);

    FrontierModelStore::setApiKey("sk-test");
    EXPECT_EQ(stepTimeoutSeconds(AgentMode::fast), 45.0);
    EXPECT_EQ(stepTimeoutSeconds(AgentMode::max), 45.0);

    // Losing the base URL makes the provider inactive again although the key is still there, so
    // the result drops back to the local 120 and not to 3600.
    defaults.setString(FrontierModelStore::Keys::provider, "custom"); // no custom URL
    EXPECT_EQ(stepTimeoutSeconds(AgentMode::fast), 120.0);
}

TEST_F(FrontierModelStoreTest, ProviderTextMatchesExactly)
{
    // The match is case-sensitive: an unknown spelling is treated like no provider and gives
    // gemini, without an error.
    defaults.setString(FrontierModelStore::Keys::provider, "Anthropic");
    EXPECT_EQ(FrontierModelStore::provider(), FrontierProvider::gemini);
    defaults.setString(FrontierModelStore::Keys::provider, "anthropic");
    EXPECT_EQ(FrontierModelStore::provider(), FrontierProvider::anthropic);
    EXPECT_EQ(FrontierModelStore::baseURL(), "https://api.anthropic.com");
}

TEST_F(FrontierModelStoreTest, ModelForTurn)
{
    defaults.setString(FrontierModelStore::Keys::provider, "openai");
    defaults.setString(FrontierModelStore::Keys::model, "gpt-4.1");
    EXPECT_EQ(FrontierModelStore::modelForTurn(true), "gpt-4.1");

    // With the advisor on, a true argument gives gpt-4o whatever model is stored; false still
    // returns the stored gpt-4.1.
    defaults.setBool(FrontierModelStore::Keys::advisorEnabled, true);
    EXPECT_EQ(FrontierModelStore::modelForTurn(true), "gpt-4o");
    EXPECT_EQ(FrontierModelStore::modelForTurn(false), "gpt-4.1");

    // Fast mode replaces the stored model for false, while the advisor's choice for true stays
    // gpt-4o.
    defaults.setBool(FrontierModelStore::Keys::fastMode, true);
    EXPECT_EQ(FrontierModelStore::modelForTurn(true), "gpt-4o");
    EXPECT_EQ(FrontierModelStore::modelForTurn(false), "gpt-4o-mini");
}

TEST_F(FrontierModelStoreTest, ProviderTable)
{
    const QList<FrontierProvider> all = FrontierProviders::all();
    ASSERT_EQ(all.size(), 6);
    QStringList raws;
    for (FrontierProvider provider : all) {
        raws.append(toRaw(provider));
        EXPECT_EQ(frontierProviderFromRaw(toRaw(provider)), provider);
        EXPECT_EQ(FrontierProviders::isFree(provider),
                  provider == FrontierProvider::gemini || provider == FrontierProvider::groq);
    }
    // These texts are what the provider setting holds. Renaming one would make a saved choice
    // unreadable and send it back to gemini.
    EXPECT_EQ(raws, QStringList({"gemini", "groq", "anthropic", "openai", "openrouter", "custom"}));
    EXPECT_EQ(FrontierProviders::displayName(FrontierProvider::openrouter), QStringLiteral("OpenRouter (Claude/GPT/…)"));
    EXPECT_TRUE(FrontierProviders::apiBase(FrontierProvider::gemini).endsWith("/v1beta/openai"));
    EXPECT_TRUE(FrontierProviders::apiBase(FrontierProvider::groq).endsWith("/openai/v1"));
    EXPECT_EQ(FrontierProviders::fastModel(FrontierProvider::custom), "model-name");
}

TEST_F(FrontierModelStoreTest, EachProviderHostIsASettingWithThePathAfterIt)
{
    EXPECT_EQ(FrontierProviders::apiBase(FrontierProvider::openrouter), "https://openrouter.ai/api");
    FrontierProviders::HostSettings::gemini.set(" http://127.0.0.1:5/ ");
    EXPECT_EQ(FrontierProviders::apiBase(FrontierProvider::gemini), "http://127.0.0.1:5/v1beta/openai");
    FrontierProviders::HostSettings::anthropic.set("http://127.0.0.1:6");
    defaults.setString(FrontierModelStore::Keys::provider, "anthropic");
    EXPECT_EQ(FrontierModelStore::baseURL(), "http://127.0.0.1:6");
    // Blank means the provider's own host again; custom has none.
    FrontierProviders::HostSettings::anthropic.set("  ");
    EXPECT_EQ(FrontierModelStore::baseURL(), "https://api.anthropic.com");
    // A caller has to check for null before using the setting, because custom takes its address
    // from customBaseURL.
    EXPECT_EQ(FrontierProviders::hostSetting(FrontierProvider::custom), nullptr);
    EXPECT_EQ(FrontierProviders::apiBase(FrontierProvider::custom), "");
}

// Hand-edited or older values: anything that is not a whole number of at least 1 second
// gives local models the full hour.
TEST_F(FrontierModelStoreTest, LocalStepTimeoutFallsBackToAnHour)
{
    const QString key = QStringLiteral("duzive.local.stepTimeoutSec");
    struct Case {
        const char* name;
        std::function<void()> store;
        double expected;
    };
    // The cases write the same key one after another, each replacing the value before it. The type
    // counts as well as the size: the text "120" is not converted and 90.5 is not cut to 90, both
    // give 3600, while the integer 1 is the smallest value accepted.
    const Case cases[] = {
        {"unset", [&] { defaults.remove(key); }, 3600.0},
        {"one second", [&] { defaults.setInteger(key, 1); }, 1.0},
        {"zero", [&] { defaults.setInteger(key, 0); }, 3600.0},
        {"negative", [&] { defaults.setInteger(key, -5); }, 3600.0},
        {"a number as text", [&] { defaults.setString(key, QStringLiteral("120")); }, 3600.0},
        {"a fraction", [&] { defaults.setDouble(key, 90.5); }, 3600.0},
    };
    for (const Case& c : cases) {
        c.store();
        EXPECT_EQ(stepTimeoutSeconds(AgentMode::max), c.expected) << c.name;
    }
}
