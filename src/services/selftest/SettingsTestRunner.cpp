/*
 * Runs a series of checks as one coroutine and gathers their outcomes as rows. Small functions
 * each turn one probe into a Result; runAll() calls the quick ones directly and hands the blocking
 * ones to runBlocking(), then adds what comes back to a RowList, which stores it and tells the
 * sink. The scratch path is computed once and copied into the steps that write there. The file
 * tools step comes before the scaffolds and the memory test because it creates that folder, and
 * the error log is read last, after the other steps have had their chance to write to it.
 */
#include "services/selftest/SettingsTestRunner.h"

#include "models/FileToolNames.h"
#include "models/ModelProfile.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/AIEndpoints.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/remote/SSHRunner.h"
#include "services/foundation/AgentPreferenceLabels.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/media/MediaCheckpoint.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaRequests.h"
#include "services/routing/ModelRegistry.h"
#include "services/routing/OllamaChainProbe.h"
#include "services/tools/ToolDispatcher.h"
#include "services/understanding/LocalIntentRouterPlanner.h"
#include "services/workspace/ProjectMemoryStore.h"

#include <QJsonArray>
#include <algorithm>
#include <QJsonDocument>

namespace SettingsTestRunner {

namespace {

// The replies of the two scaffolds and of SSH are cut to these many characters.
constexpr qsizetype kScaffoldDetailCharacters = 120;
constexpr qsizetype kSshDetailCharacters = 80;
// Upper limit for the model list request. The wait is spent on a pool thread, so the rows after it
// come later but the window is not held up.
constexpr double kSdWebUITimeoutSeconds = 10;

Result row(const QString& name, bool passed, const QString& detail)
{
    return {QUuid::createUuid(), name, passed, detail};
}

// Collects the rows and hands each to the sink as it comes.
class RowList {
public:
    // An empty sink is allowed: the rows are then only collected.
    explicit RowList(RowSink sink)
        : m_sink(std::move(sink))
    {
    }
    void add(const Result& result)
    {
        // Stored before the sink is called, so the row is already part of the result while the
        // sink runs. The sink runs inside add(), on the caller's thread; that is why the pool
        // steps return their rows and leave the adding to runAll().
        m_rows.append(result);
        if (m_sink)
            m_sink(result);
    }
    QList<Result> rows() const { return m_rows; }

private:
    RowSink m_sink;
    QList<Result> m_rows;
};

// Has no failing case: the row shows the queue and run modes in force.
Result preferencesRow()
{
    const StudioPreferences& prefs = StudioPreferences::shared();
    return row(QStringLiteral("Preferences load"), true,
               QStringLiteral("queue=") + AgentPreferenceLabels::label(prefs.queueMode()) + QStringLiteral(" run=")
                   + AgentPreferenceLabels::label(prefs.runMode()));
}

Result fileToolsRow(const QString& scratch)
{
    // Goes through the same dispatcher as other tool calls, by tool name. The folder has to come
    // first, as the file is written into it. The write is tried even when the folder fails, so a
    // failed row can show both replies, joined by " | ".
    const ToolResult made = ToolExecutor::call(QString(FileTools::createDirectory), {{QStringLiteral("path"), scratch}},
                                               std::nullopt, nullptr);
    const ToolResult wrote = ToolExecutor::call(QString(FileTools::writeFile),
                                                {{QStringLiteral("path"), PathText::join(scratch, QStringLiteral("ok.txt"))},
                                                 {QStringLiteral("content"), QStringLiteral("test")}},
                                                std::nullopt, nullptr);
    const bool passed = made.ok && wrote.ok;
    // This runs on a pool thread, so the log is written to from outside the main thread here.
    if (passed)
        StudioLog::info(QStringLiteral("File tools OK"));
    else
        StudioLog::error(QStringLiteral("File tools failed"));
    return row(QStringLiteral("File tools"), passed,
               passed ? QStringLiteral("create+write OK") : made.text + QStringLiteral(" | ") + wrote.text);
}

// One line of the scaffold table: what to build, under which name, and what the row says on
// success.
struct ScaffoldCheck {
    const char* title;
    const char* type;
    const char* projectName;
    const char* passedDetail;
    bool cutReply; // a failure shows the reply's start, else "fail"
};

Result scaffoldRow(const ScaffoldCheck& check, const QString& scratch)
{
    const ToolResult result = ProjectScaffolder::scaffold(QLatin1String(check.type), QLatin1String(check.projectName),
                                                          scratch, QString());
    const QString& reply = result.text;
    const bool passed = result.ok;
    QString detail = QString::fromUtf8(check.passedDetail);
    // A failure replaces the prepared text. With cutReply a reply of 300 characters is shown as
    // its first 120; without it the row says just "fail".
    if (!passed)
        detail = check.cutReply ? Text::prefix(reply, kScaffoldDetailCharacters) : QStringLiteral("fail");
    return row(QString::fromUtf8(check.title), passed, detail);
}

QList<Result> scaffoldRows(const QString& scratch)
{
    // The three projects land side by side in the scratch folder, so their names must differ. To
    // test another scaffold, add a line here; runAll() takes however many rows come back.
    static const ScaffoldCheck checks[] = {
        {"Arduino scaffold", "arduino", "TestSketch", "sketch created", true},
        {"Web browser scaffold", "apple_app", "RovevovovareRurEvirori", "WebKit template", true},
        {"Python server scaffold", "python_server", "TestAPI", "FastAPI OK", false},
    };
    QList<Result> rows;
    for (const ScaffoldCheck& check : checks)
        rows.append(scaffoldRow(check, scratch));
    return rows;
}

// The plan is only computed: nothing of it runs, so no folder appears on the Desktop.
Result routerRow(const QString& scratch)
{
    const std::optional<LocalIntentRouter::Plan> plan =
        LocalIntentRouter::plan(QStringLiteral("create folder on my desktop called SettingsTest"), scratch);
    // A plan of whatever kind is enough to pass. The sentence above therefore has to stay one that
    // the local router recognises by itself; otherwise the row reads "no match".
    return row(QStringLiteral("Direct action router"), plan.has_value(),
               plan ? plan->summary : QStringLiteral("no match"));
}

// Informative only and passed in every case: the count goes into the row's name and the preset
// names into its detail. Three presets would give "Image checkpoints (3)".
Result checkpointsRow()
{
    QStringList names;
    for (const MediaCheckpoint& preset : MediaCheckpoint::presets())
        names.append(preset.name);
    return row(QStringLiteral("Image checkpoints (") + QString::number(MediaCheckpoint::presets().size())
                   + QLatin1Char(')'),
               true, names.join(QStringLiteral(", ")));
}

// The presets row and the server rows of the media test; a ComfyUI server is optional,
// so its row never fails the suite.
QList<Result> mediaRows()
{
    QList<Result> rows;
    for (const MediaCheckpoint::ReportRow& report : MediaCheckpoint::testAll()) {
        // Rows are chosen by their names, with case: a name must start with "Media presets" or
        // contain "server". Renaming a row in the media test can drop it from this suite without
        // an error.
        if (!report.name.startsWith(QLatin1String("Media presets")) && !report.name.contains(QLatin1String("server")))
            continue;
        // Only the pass mark is overridden for ComfyUI; the detail is passed on unchanged and can
        // still say that the server is not there.
        rows.append(row(report.name, report.passed || report.name.contains(QLatin1String("ComfyUI")), report.detail));
    }
    return rows;
}

Result projectMemoryRow(const QString& scratch)
{
    (void)ProjectMemoryStore::capture(QStringLiteral("memorize this: settings test marker do not delete"), scratch);
    // The result of the capture is ignored because reading back decides: the row passes when the
    // marker shows up in the block built for the same folder. The marker words here must stay the
    // same as in the sentence captured above.
    const QString block = ProjectMemoryStore::contextBlock(scratch).value_or(QString());
    return row(QStringLiteral("Project memory"), block.contains(QLatin1String("settings test marker")),
               block.isEmpty() ? QStringLiteral("empty") : QStringLiteral("persisted OK"));
}

Result sdWebUICheck()
{
    const QString url = MediaGenerator::serverBase(MediaConfig::sdWebUIURL()) + QStringLiteral("/sdapi/v1/sd-models");
    // An address that forms no URL is not requested at all and gives the same row as a server that
    // does not answer.
    if (!MediaGenerator::formsURL(url))
        return sdWebUIRow(std::nullopt);
    const std::optional<MediaGenerator::HttpAnswer> answer = MediaGenerator::getSync(url, kSdWebUITimeoutSeconds);
    // Only the body is handed on. An error page fails in sdWebUIRow() by its shape, since it is
    // not a JSON array of objects.
    return sdWebUIRow(answer ? std::optional<QByteArray>(answer->body) : std::nullopt);
}

// The LAN inference host as its host profile names the account; none when sshpass is
// missing (the step then adds no row). Without a profile no account is guessed: the
// row fails and says where the profile belongs.
std::optional<Result> sshRow()
{
    if (Executables::find(QStringLiteral("sshpass")).isEmpty())
        return std::nullopt;
    const QString host = AIClient::lanHostAddress();
    const QHash<QString, SSHHostRegistry::SSHHostProfile> profiles = SSHHostRegistry::loadProfiles();
    // Looked up in lower case, so a profile is found only if its key in the table is lower case
    // too. The iterator points into the local table, which has to live until the row is built.
    const auto profile = profiles.constFind(host.toLower());
    if (profile == profiles.constEnd())
        return row(QStringLiteral("SSH ") + host, false,
                   QStringLiteral("No host profile for ") + host + QStringLiteral(" in ")
                       + SSHHostRegistry::profilePath());
    // No user given: the registry supplies the profile's account, key and password.
    const QString output = ToolExecutor::sshRun(host, QString(), QStringLiteral("echo ssh-ok"), QString(), std::nullopt).text;
    // The echoed word is the proof: it appears when the remote shell ran the command. If it is
    // absent the row shows the start of the output, at most 80 characters, which usually names the
    // reason.
    const bool passed = output.contains(QLatin1String("ssh-ok"));
    return row(QStringLiteral("SSH ") + profile->user + QLatin1Char('@') + host, passed,
               passed ? QStringLiteral("connected") : Text::prefix(output, kSshDetailCharacters));
}

// A report of the switch, not a test: both settings pass.
Result browserRow()
{
    const bool on = StudioPreferences::shared().browserAutoRun();
    return row(QStringLiteral("Browser automation"), true,
               on ? QStringLiteral("enabled") : QStringLiteral("disabled (protection on)"));
}

Result errorLogRow()
{
    int errors = 0;
    // Counts all entries the log returns, not just those of this run, so an earlier error fails
    // the row as well. Warnings do not count.
    for (const StudioLogEntry& entry : StudioLog::entries()) {
        if (entry.level == QLatin1String("ERROR"))
            ++errors;
    }
    return row(QStringLiteral("App error log"), errors == 0,
               errors == 0 ? QStringLiteral("no errors") : QString::number(errors) + QStringLiteral(" errors"));
}

} // namespace

QString scratchFolder()
{
    return ProjectDiscovery::settingsTestScratchFolder();
}

Result sdWebUIRow(const std::optional<QByteArray>& answer)
{
    const QString name = QStringLiteral("SD WebUI image server");
    // Three outcomes are kept apart: unset means no usable answer, 0 a server without models, and
    // more than 0 a pass. "[]" gives 0, "[{},{}]" gives 2, and an empty body, "{}" or "[1]" leave
    // it unset.
    std::optional<qsizetype> models;
    if (answer) {
        const QJsonDocument document = QJsonDocument::fromJson(*answer);
        if (document.isArray()) {
            models = document.array().size();
            for (const QJsonValue& entry : document.array()) {
                // One entry that is no object rejects the whole list. Nothing sets the count again
                // afterwards, so the rest of the loop cannot undo this.
                if (!entry.isObject())
                    models.reset();
            }
        }
    }
    if (!models)
        return row(name, false,
                   QStringLiteral("Start sd-webui on ") + AIClient::lanHostAddress()
                       + QStringLiteral(":7860 (install may still be running)"));
    if (*models == 0)
        return row(name, false, QStringLiteral("no models"));
    return row(name, true, QString::number(*models) + QStringLiteral(" model(s) loaded"));
}

// onRow is taken by value because the coroutine still needs it after the caller's expression has
// ended. The registry is only a reference; it also serves as the context object of the pool steps.
QCoro::Task<QList<Result>> runAll(ModelRegistry& registry, RowSink onRow)
{
    RowList rows(std::move(onRow));
    StudioLog::info(QStringLiteral("Settings test suite started"));
    rows.add(preferencesRow());

    const QString scratch = scratchFolder();
    // Captures a copy of the path, since the lambda runs on another thread.
    auto fileTools = [scratch] { return fileToolsRow(scratch); };
    const Result fileChecked = co_await runBlocking(&registry, std::move(fileTools));
    rows.add(fileChecked);

    auto scaffolds = [scratch] { return scaffoldRows(scratch); };
    const QList<Result> scaffolded = co_await runBlocking(&registry, std::move(scaffolds));
    // The scaffolds come back as one list, so their rows reach the sink together, after the last
    // of them is finished.
    for (const Result& result : scaffolded)
        rows.add(result);

    auto router = [scratch] { return routerRow(scratch); };
    const Result routerChecked = co_await runBlocking(&registry, std::move(router));
    rows.add(routerChecked);

    // Tests whichever profile is active at this moment, and the reply is shown in full as the
    // row's detail.
    const QString reply = co_await registry.testConnection(registry.activeProfile());
    // The connection test says "OK" also when no model answers at all (local tools
    // only); for a check of the model connection that is a failure.
    const bool connected = reply.startsWith(QLatin1String("OK")) && reply != OllamaChainProbe::localOnlyText();
    if (connected)
        StudioLog::info(QStringLiteral("AI connection OK"));
    else
        StudioLog::warn(QStringLiteral("AI: ") + reply);
    // A failed connection is logged as a warning, and errorLogRow() counts only entries at level
    // ERROR, so one offline model does not fail two rows.
    rows.add(row(QStringLiteral("AI connection"), connected, reply));

    const QList<ModelProfile> localPresets{ModelProfile::composerFast(), ModelProfile::opus48()};
    for (const ModelProfile& preset : localPresets) {
        const bool loaded = co_await registry.isModelAvailableOnLAN(preset.modelID);
        // Passes either way, because a model that is not loaded is no fault of the settings; the
        // detail then gives the command that fetches it.
        rows.add(row(QStringLiteral("LLM ") + preset.name, true,
                     loaded ? QStringLiteral("Loaded on Ollama ✓")
                            : QStringLiteral("Preset OK — run: ollama pull ") + preset.modelID));
    }

    rows.add(checkpointsRow());
    auto media = [] { return mediaRows(); };
    const QList<Result> mediaChecked = co_await runBlocking(&registry, std::move(media));
    for (const Result& result : mediaChecked)
        rows.add(result);

    auto memory = [scratch] { return projectMemoryRow(scratch); };
    const Result memoryChecked = co_await runBlocking(&registry, std::move(memory));
    rows.add(memoryChecked);

    auto sdWebUI = [] { return sdWebUICheck(); };
    const Result sdWebUIChecked = co_await runBlocking(&registry, std::move(sdWebUI));
    rows.add(sdWebUIChecked);

    auto ssh = [] { return sshRow(); };
    const std::optional<Result> sshChecked = co_await runBlocking(&registry, std::move(ssh));
    // Without sshpass the step leaves no row, so the total varies: 14 rows plus the media rows,
    // and one more when SSH was tried.
    if (sshChecked)
        rows.add(*sshChecked);

    rows.add(browserRow());
    rows.add(errorLogRow());

    const QList<Result> all = rows.rows();
    // Counts over the finished list, so rows that cannot fail, such as the preferences, are part
    // of both numbers in the log line.
    const auto passed = std::count_if(all.begin(), all.end(), [](const Result& result) { return result.passed; });
    StudioLog::info(QStringLiteral("Settings test suite finished: ") + QString::number(passed) + QLatin1Char('/')
                    + QString::number(all.size()) + QStringLiteral(" passed"));
    co_return all;
}

} // namespace SettingsTestRunner
