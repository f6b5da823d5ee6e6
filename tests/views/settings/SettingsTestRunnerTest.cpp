/*
 * Runs the settings self-test suite against scripted model, image and SSH servers and compares the
 * rows it returns: names, order, verdicts and detail texts. The first tests take sshpass off PATH
 * so that no SSH row appears, and vary which servers answer. A smaller test feeds model-list
 * answers straight into the function that judges them. The last group starts a local sshd and
 * looks only at the SSH row, with a matching host key, a changed one, and no host profile. Homes
 * and settings come from the test environment, so the suite's scratch files stay inside it.
 */
#include "SelfTestEnvironment.h"

#include "models/ModelProfile.h"
#include "platform/PlatformPaths.h"
#include "services/routing/OllamaChainProbe.h"
#include "services/selftest/SettingsTestRunner.h"
#include "tools/LocalSshServer.h"

#include <QCoroTask>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Row = SettingsTestRunner::Result;

// Loses the order, and a later row replaces an earlier one of the same name, so the row list
// itself is checked through namesOf() first. Looking up an absent name in the const map gives a
// default row, not an error.
QMap<QString, Row> byName(const QList<Row>& rows)
{
    QMap<QString, Row> map;
    for (const Row& row : rows)
        map.insert(row.name, row);
    return map;
}

QStringList namesOf(const QList<Row>& rows)
{
    QStringList names;
    for (const Row& row : rows)
        names.append(row.name);
    return names;
}

// A file that cannot be opened reads as empty text, so callers compare with actual content and
// never take an empty result as proof.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class SettingsTestRunnerTest : public SelfTestEnvironment {
protected:
    // Runs an event loop until the coroutine has finished, so the tests can treat the whole suite
    // as an ordinary call.
    QList<Row> run() { return QCoro::waitFor(SettingsTestRunner::runAll(*registry)); }

    // Only prepares a PATH without the tool; each test puts it in force through its own
    // EnvironmentScope.
    PathWithout withoutSshpass{QStringLiteral("sshpass")};
};

} // namespace

TEST_F(SettingsTestRunnerTest, FullRunsAgainstServerSetups)
{
    // One state of the servers together with the outcome it must lead to. The outcomes are written
    // out instead of being derived from the flags, because a server that is up can still fail its
    // row.
    struct Setup {
        const char* title;
        bool ollamaUp;
        QByteArray sdModels; // the answer to the model list
        bool comfyUp;
        bool aiPassed;
        bool sdPassed;
        QString sdDetail;
        bool sdServerRowInMedia; // the media test could not read the list
    };
    // Names the LAN host, although the model list in this test is served by the separate media
    // server.
    const QString startHint = QStringLiteral("Start sd-webui on ") + lan.host() + QStringLiteral(":7860 (install may still be running)");
    // The two SD WebUI failures differ on purpose. An object instead of an array cannot be read as
    // a list, so the media test adds a row of its own and the later check gives the start hint. An
    // empty array is a readable answer, so there is no extra row and the detail is "no models".
    const QList<Setup> setups{
        {"all up", true, R"([{"title": "v1-5-pruned-emaonly.safetensors [6ce0161689]"}])", true, true, true,
         QStringLiteral("1 model(s) loaded"), false},
        {"Ollama down", false, R"([{"title": "a"}, {"model_name": "b"}])", true, false, true,
         QStringLiteral("2 model(s) loaded"), false},
        {"SD WebUI answers no array", true, R"({"detail": "Not Found"})", true, true, false, startHint, true},
        {"SD WebUI lists nothing", true, "[]", true, true, false, QStringLiteral("no models"), false},
        {"ComfyUI down", true, R"([{"title": "x"}])", false, true, true, QStringLiteral("1 model(s) loaded"), false},
    };
    // A named object, so the changed PATH lasts for all the runs below and not just for this
    // statement.
    const EnvironmentScope path("PATH", withoutSshpass.path());
    const QString scratch = SettingsTestRunner::scratchFolder();
    EXPECT_EQ(scratch, PlatformPaths::home() + QStringLiteral("/DUZIVE/Projects/_settings_test"));

    QSet<QUuid> ids;
    // All setups share one home, so from the second run on the suite finds its scratch files
    // already there and must still pass.
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.title);
        // Leftover entries would disturb two checks: an error would fail the "App error log" row,
        // and the summary is looked for at the front of the log.
        StudioLog::clear();
        setOllama(setup.ollamaUp);
        media.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json(setup.sdModels));
        // When up, ComfyUI is served by the same fake server as the model list, so its requests
        // can be counted there; when down, its address leads elsewhere.
        MediaConfig::comfyUIURLSetting.set(setup.comfyUp ? media.baseUrl() : QStringLiteral("http://127.0.0.1:9"));
        // Comes after the setup and right before the run, so the counts below cover this run
        // alone.
        media.clearRequests();

        const QList<Row> rows = run();
        const QMap<QString, Row> rowOf = byName(rows);

        QStringList expected{QStringLiteral("Preferences load"),
                             QStringLiteral("File tools"),
                             QStringLiteral("Arduino scaffold"),
                             QStringLiteral("Web browser scaffold"),
                             QStringLiteral("Python server scaffold"),
                             QStringLiteral("Direct action router"),
                             QStringLiteral("AI connection"),
                             QStringLiteral("LLM ") + ModelProfile::composerFast().name,
                             QStringLiteral("LLM ") + ModelProfile::opus48().name,
                             QStringLiteral("Image checkpoints (7)"),
                             QStringLiteral("Media presets (7 checkpoints)")};
        // The extra row belongs to the media test and therefore stands between the presets and
        // ComfyUI, well ahead of the separate "SD WebUI image server" row.
        if (setup.sdServerRowInMedia)
            expected << QStringLiteral("SD WebUI server");
        expected << QStringLiteral("ComfyUI server") << QStringLiteral("Project memory")
                 << QStringLiteral("SD WebUI image server") << QStringLiteral("Browser automation")
                 << QStringLiteral("App error log");
        // No sshpass on PATH: no SSH row at all.
        EXPECT_EQ(namesOf(rows), expected);

        EXPECT_EQ(rowOf["Preferences load"].detail,
                  "queue=Start multitasking (parallel jobs) run=Run Everything (auto tools)");
        EXPECT_TRUE(rowOf["File tools"].passed) << rowOf["File tools"].detail.toStdString();
        EXPECT_EQ(rowOf["File tools"].detail, "create+write OK");
        EXPECT_TRUE(rowOf["Arduino scaffold"].passed) << rowOf["Arduino scaffold"].detail.toStdString();
        EXPECT_TRUE(rowOf["Python server scaffold"].passed) << rowOf["Python server scaffold"].detail.toStdString();
        EXPECT_TRUE(rowOf["Direct action router"].passed);
        EXPECT_NE(rowOf["Direct action router"].detail, "no match");

        // No model at all is a failed connection, though the test's text begins "OK".
        const Row ai = rowOf["AI connection"];
        EXPECT_EQ(ai.passed, setup.aiPassed) << ai.detail.toStdString();
        // The reason for a failed connection may differ between systems, so it is cut out of the
        // actual text, between " did not answer: " and " · ", and put into the expected one.
        // Everything around it still has to match exactly.
        if (setup.aiPassed)
            EXPECT_TRUE(ai.detail.startsWith(QStringLiteral("OK — LAN ") + lan.baseUrl())) << ai.detail.toStdString();
        else // the active preset's own server, by name, then that nothing else answers
            EXPECT_EQ(ai.detail, QStringLiteral("❌ ") + lan.baseUrl() + QStringLiteral(" did not answer: ")
                                     + ai.detail.section(QStringLiteral(" did not answer: "), 1).section(QStringLiteral(" · "), 0, 0)
                                     + QStringLiteral(" · meanwhile ") + OllamaChainProbe::localOnlyText())
                << ai.detail.toStdString();
        const ModelProfile fast = ModelProfile::composerFast();
        const Row llm = rowOf[QStringLiteral("LLM ") + fast.name];
        // Passes with Ollama down as well: the row then confirms the preset and shows the command
        // that would fetch the model.
        EXPECT_TRUE(llm.passed);
        EXPECT_EQ(llm.detail, setup.ollamaUp ? QStringLiteral("Loaded on Ollama ✓")
                                             : QStringLiteral("Preset OK — run: ollama pull ") + fast.modelID);

        EXPECT_TRUE(rowOf["Image checkpoints (7)"].passed);
        EXPECT_TRUE(rowOf["Image checkpoints (7)"].detail.startsWith("Stable Diffusion 1.5, Pony Diffusion V6 XL"));
        if (setup.sdServerRowInMedia) {
            EXPECT_FALSE(rowOf["SD WebUI server"].passed); // only ComfyUI is optional
            EXPECT_EQ(rowOf["SD WebUI server"].detail,
                      QStringLiteral("Not reachable at ") + media.baseUrl() + QStringLiteral(" — install SD WebUI on ")
                          + lan.host() + QStringLiteral(":7860"));
        }
        const Row comfy = rowOf["ComfyUI server"];
        EXPECT_TRUE(comfy.passed); // shown passed even when down
        EXPECT_EQ(comfy.detail, setup.comfyUp ? QStringLiteral("Reachable at ") + media.baseUrl()
                                              : QStringLiteral("Not reachable at http://127.0.0.1:9 — optional"));

        EXPECT_TRUE(rowOf["Project memory"].passed);
        EXPECT_EQ(rowOf["Project memory"].detail, "persisted OK");
        // Judged apart from the media rows, which is why an empty model list fails here without
        // adding a row there.
        EXPECT_EQ(rowOf["SD WebUI image server"].passed, setup.sdPassed);
        EXPECT_EQ(rowOf["SD WebUI image server"].detail, setup.sdDetail);
        EXPECT_EQ(rowOf["Browser automation"].detail, "enabled");
        EXPECT_TRUE(rowOf["App error log"].passed) << rowOf["App error log"].detail.toStdString();

        // The media test and the SD check each read the model list once, with "/" trimmed.
        EXPECT_EQ(media.requests("GET", "/sdapi/v1/sd-models").size(), 2);
        // Expects exactly one probe when ComfyUI points at the fake server, and none there when it
        // points at port 9.
        EXPECT_EQ(media.requests("GET", "/system_stats").size(), setup.comfyUp ? 1 : 0);

        for (const Row& row : rows) {
            EXPECT_FALSE(row.id.isNull());
            // The set lives outside the loop, so an id reused by a later setup is caught too.
            EXPECT_FALSE(ids.contains(row.id)) << row.name.toStdString(); // fresh ids, also across runs
            ids.insert(row.id);
        }
        const QList<StudioLogEntry> log = StudioLog::entries();
        ASSERT_FALSE(log.isEmpty());
        // The newest entry comes first and the summary is the last thing a run writes. The passed
        // count is worked out again from the rows, so the text cannot drift from the verdicts.
        EXPECT_EQ(log.first().message, QStringLiteral("Settings test suite finished: ")
                                           + QString::number(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.passed; }))
                                           + QLatin1Char('/') + QString::number(rows.size()) + QStringLiteral(" passed"));
    }

    // What the runs leave, and keep, in the scratch folder; the router's plan never ran.
    EXPECT_EQ(readFile(scratch + QStringLiteral("/ok.txt")), "test");
    // The marker written by the project memory check stays in the file after the runs; only its
    // presence is required, not the full content.
    EXPECT_TRUE(readFile(scratch + QStringLiteral("/.vodozev/project-memory.json")).contains("settings test marker"));
    EXPECT_TRUE(QFileInfo(scratch + QStringLiteral("/TestSketch")).isDir());
    EXPECT_TRUE(QFileInfo(scratch + QStringLiteral("/TestAPI")).isDir());
    EXPECT_FALSE(QFileInfo::exists(PlatformPaths::home() + QStringLiteral("/Desktop/SettingsTest")));
}

TEST_F(SettingsTestRunnerTest, ErrorsInTheLogFailTheLastRow)
{
    const EnvironmentScope path("PATH", withoutSshpass.path());
    // Logged before the run, which must neither clear it nor add errors of its own, because the
    // row is expected to report exactly one.
    StudioLog::error(QStringLiteral("something broke"));
    const QList<Row> rows = run();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().name, "App error log");
    EXPECT_FALSE(rows.last().passed);
    EXPECT_EQ(rows.last().detail, "1 errors");
}

// Needs no server, since the judging function takes the raw answer. The temporary home comes first
// so that the LAN address used in the hint is not read from the real user's settings.
TEST(SettingsTestRunnerSdWebUI, ModelListAnswers)
{
    TestHome home;
    // The answer is optional so that no reply at all can be told from a reply with an empty body;
    // both lead to the start hint.
    struct Case {
        const char* title;
        std::optional<QByteArray> answer;
        bool passed;
        const char* detail; // null: the start hint
    };
    // Objects are counted even without a title, so [{"title": "a"}, {}] gives two models. An empty
    // array gets its own text, because the server did answer. Every other shape, such as an
    // object, an array of texts or HTML, counts as a server that is not running properly.
    const Case cases[] = {
        {"two models", QByteArray(R"([{"title": "a"}, {}])"), true, "2 model(s) loaded"},
        {"empty list", QByteArray("[]"), false, "no models"},
        {"object", QByteArray(R"({"models": []})"), false, nullptr},
        {"array of texts", QByteArray(R"(["a"])"), false, nullptr},
        {"not JSON", QByteArray("<html>502</html>"), false, nullptr},
        {"empty body", QByteArray(), false, nullptr},
        {"no answer", std::nullopt, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Row row = SettingsTestRunner::sdWebUIRow(c.answer);
        EXPECT_EQ(row.name, "SD WebUI image server");
        EXPECT_EQ(row.passed, c.passed);
        EXPECT_EQ(row.detail, c.detail ? QString::fromUtf8(c.detail)
                                       : QStringLiteral("Start sd-webui on ") + AIClient::lanHostAddress()
                                             + QStringLiteral(":7860 (install may still be running)"));
    }
}

namespace {

// Adds a real sshd to the environment. The server is a member, so it has already tried to start
// when SetUp() runs, and startError() tells whether it did.
class SettingsTestRunnerSshTest : public SelfTestEnvironment {
protected:
    void SetUp() override
    {
        // Only an unprivileged run may go without the server; as root it must start.
        const QString why = server.startError();
        // Skipping returns from SetUp(), so neither the base environment nor the test body
        // follows. Run as root, the same error reaches the assertion below and fails the test
        // instead.
        if (!why.isEmpty() && ::getuid() != 0)
            GTEST_SKIP() << "sshd needs root here: " << why.toStdString();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        SelfTestEnvironment::SetUp();
    }

    // The LAN host's profile: this machine's sshd under the LAN host's name.
    void writeProfile()
    {
        // The folder has to exist before the profile is written into it.
        QDir().mkpath(PlatformPaths::applicationSupport());
        // The profile is keyed by the LAN host's name, while resolve_host sends the connection to
        // this machine. The three values go in with one arg() call, so a percent sign inside a
        // path or user name is not taken for another placeholder.
        writeTestFile(PlatformPaths::applicationSupport() + QStringLiteral("/host_profiles.json"),
                      QStringLiteral(R"({"%1": {"user": "%2", "auth": "key", "identity_file": "%3", "resolve_host": "127.0.0.1"}})")
                          .arg(lan.host(), LocalSshServer::currentUser(), server.clientKey())
                          .toUtf8());
    }

    // No SSH row at all gives nullopt, which differs from a row that failed; callers assert that a
    // row exists before reading it.
    std::optional<Row> sshRow()
    {
        const QList<Row> rows = QCoro::waitFor(SettingsTestRunner::runAll(*registry));
        for (const Row& row : rows) {
            if (row.name.startsWith(QLatin1String("SSH ")))
                return row;
        }
        return std::nullopt;
    }

    // Must be declared before the PATH scope, whose initializer asks it for binFolder().
    LocalSshServer server;
    EnvironmentScope path{"PATH", EnvironmentScope::pathWith(server.binFolder())};
};

} // namespace

TEST_F(SettingsTestRunnerSshTest, RoundTripOnFirstContactAndWithTheKnownKey)
{
    writeProfile();
    const QString name = QStringLiteral("SSH ") + LocalSshServer::currentUser() + QLatin1Char('@') + lan.host();
    // Both passes use the same home. The first meets an empty record and has to accept the host
    // key, the second finds that key in known_hosts and has to match it.
    for (const char* contact : {"first contact", "known key"}) {
        SCOPED_TRACE(contact);
        const std::optional<Row> row = sshRow();
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->name, name);
        EXPECT_TRUE(row->passed) << row->detail.toStdString();
        EXPECT_EQ(row->detail, "connected");
    }
    EXPECT_TRUE(readFile(PlatformPaths::home() + QStringLiteral("/.ssh/known_hosts")).contains(server.knownHostsName()));
}

TEST_F(SettingsTestRunnerSshTest, AChangedHostKeyFailsTheRow)
{
    writeProfile();
    // Another key is recorded under the very name the server is known by. With a different name
    // the host would simply count as new, and the row would pass as on first contact.
    writeTestFile(PlatformPaths::home() + QStringLiteral("/.ssh/known_hosts"),
                  (server.knownHostsName() + QLatin1Char(' ') + server.otherHostKeyLine() + QLatin1Char('\n')).toUtf8());
    const std::optional<Row> row = sshRow();
    ASSERT_TRUE(row.has_value());
    EXPECT_FALSE(row->passed);
    EXPECT_TRUE(row->detail.startsWith(QStringLiteral("Error: host key verification failed for 127.0.0.1")))
        << row->detail.toStdString();
    // Details are limited to 80 characters, so the check above relies on the beginning of the
    // message only.
    EXPECT_LE(row->detail.size(), 80);
}

TEST_F(SettingsTestRunnerSshTest, WithoutAHostProfileNoAccountIsGuessed)
{
    // writeProfile() is deliberately not called. The row must still appear and fail, its name must
    // carry the host without a "user@" part, and its detail must give the path where the profile
    // was looked for.
    const std::optional<Row> row = sshRow();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, QStringLiteral("SSH ") + lan.host());
    EXPECT_FALSE(row->passed);
    EXPECT_EQ(row->detail, QStringLiteral("No host profile for ") + lan.host() + QStringLiteral(" in ")
                               + PlatformPaths::applicationSupport() + QStringLiteral("/host_profiles.json"));
}
