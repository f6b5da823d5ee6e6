// Reading the architect's blueprint reply, and the blueprint that stands in for it.

#include "services/jobs/BlueprintPlanner.h"

#include "models/RecordJson.h"
#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "services/projects/ProjectToolDeclarations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qsizetype kJobsTaken = 20;
// Used for the architect's blueprint and the fallback alike, and shorter than the 4000 characters
// the architect is sent.
constexpr qsizetype kStoredDiscoveryChars = 1500;
constexpr qsizetype kReplyIntakeChars = 300;
constexpr qsizetype kFallbackIntakeChars = 500;
constexpr qsizetype kFallbackQuotedRequestChars = 200;
// A longer request may run its core job as a hyper army.
constexpr qsizetype kFallbackHyperRequestChars = 120;

// A list of strings that may be absent (or null); a present value of another type
// fails the reader.
QStringList optionalStringList(RecordJson::Reader& reader, const QJsonObject& object, const QString& key)
{
    // Looks at the raw value first, so an absent or null key gives an empty list and leaves the
    // reader as it was. The object must be the one the reader was made from.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    return reader.stringList(key);
}

// One job of the reply; `position` counts from 1. Any fault fails the reader.
MissionJob blueprintJob(RecordJson::Reader& reader, const QJsonObject& object, qsizetype position)
{
    const QString number = QString::number(position);
    MissionJob job;
    // An empty id is filled from the position, so the third job becomes "job-3"; a missing one
    // fails the reader instead. The title follows the same rule with "Job 3".
    job.id = reader.string(QStringLiteral("id"));
    if (job.id.isEmpty())
        job.id = QStringLiteral("job-") + number;
    job.title = reader.string(QStringLiteral("title"));
    if (job.title.isEmpty())
        job.title = QStringLiteral("Job ") + number;
    job.phase = reader.optionalString(QStringLiteral("phase")).value_or(QStringLiteral("implement"));
    job.dependsOn = optionalStringList(reader, object, QStringLiteral("depends_on"));
    job.parallelGroup = reader.optionalString(QStringLiteral("parallel_group"));
    // Only an exact role name counts; anything else is implementation work.
    const std::optional<QString> role = reader.optionalString(QStringLiteral("owner_role"));
    job.ownerRole = role ? missionRoleFromRaw(*role).value_or(MissionRole::implement) : MissionRole::implement;
    job.acceptanceTests = optionalStringList(reader, object, QStringLiteral("acceptance_tests"));
    job.rollbackNote = reader.optionalString(QStringLiteral("rollback_note"));
    job.hyperEligible = reader.optionalBoolean(QStringLiteral("hyper_eligible")).value_or(false);
    job.prompt = reader.optionalString(QStringLiteral("prompt")).value_or(QString());
    // Comes after the title has been filled, so the prompt never stays empty.
    if (job.prompt.isEmpty())
        job.prompt = job.title;
    // A job starts queued whatever the reply holds; a status in it is not read.
    job.status = MissionJobStatus::queued;
    return job;
}

} // namespace

namespace BlueprintPlanner {

// Goes from text to a JSON object, then to the top-level fields with their defaults, then to the
// jobs in order. Type faults collect in the readers and are checked after reading, so a partly
// filled blueprint exists only inside this function.
std::optional<MissionBlueprint> parseBlueprintJSON(const QString& reply, const QString& prompt,
                                                   const QString& discovery)
{
    // Fences are removed wherever they stand; prose around the object is not looked past.
    QString text = reply;
    // The longer mark goes first: removing the bare fence before it would leave the word "json" in
    // front of the object, and parsing would fail.
    text.remove(QStringLiteral("```json"));
    text.remove(QStringLiteral("```"));
    text = Text::trimmed(text);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    RecordJson::Reader reader(object);
    MissionBlueprint blueprint;
    // The defaults are for absent fields; a wrong type fails the reader, which the check after the
    // loop turns into no blueprint.
    blueprint.intake
        = reader.optionalString(QStringLiteral("intake")).value_or(Text::prefix(prompt, kReplyIntakeChars));
    blueprint.architecture = reader.optionalString(QStringLiteral("architecture")).value_or(QStringLiteral("See WBS"));
    blueprint.wbs = reader.optionalString(QStringLiteral("wbs")).value_or(QStringLiteral("Phased implementation"));
    blueprint.agentRoles
        = reader.optionalString(QStringLiteral("agentRoles")).value_or(QStringLiteral("Role per job owner_role"));
    blueprint.tracking
        = reader.optionalString(QStringLiteral("tracking")).value_or(QStringLiteral("mission.json statuses"));
    blueprint.verifyGates
        = reader.optionalString(QStringLiteral("verifyGates")).value_or(QStringLiteral("build + tests"));

    // Read from the object itself, so a missing list, a value that is no array and an empty array
    // all end here.
    const QJsonValue jobsValue = object.value(QStringLiteral("jobs"));
    if (!jobsValue.isArray() || jobsValue.toArray().isEmpty())
        return std::nullopt;
    // Every job is read, also those past the cut: one bad job spoils the whole reply.
    const QJsonArray jobs = jobsValue.toArray();
    // The outer reader covers the top-level fields and is not used inside the loop: if it has
    // already failed, no job is read.
    for (qsizetype i = 0; i < jobs.size() && reader.ok(); ++i) {
        if (!jobs.at(i).isObject())
            return std::nullopt;
        const QJsonObject jobObject = jobs.at(i).toObject();
        // Each job has a reader of its own, whose faults the outer reader does not see, so it must
        // be checked before the next job.
        RecordJson::Reader jobReader(jobObject);
        const MissionJob job = blueprintJob(jobReader, jobObject, i + 1);
        if (!jobReader.ok())
            return std::nullopt;
        if (blueprint.jobs.size() < kJobsTaken)
            blueprint.jobs.append(job);
    }
    if (!reader.ok())
        return std::nullopt;

    // Taken from the caller's discovery, not from the reply. The summary follows last because it
    // prints the fields set above.
    blueprint.discoveryNotes = Text::prefix(discovery, kStoredDiscoveryChars);
    blueprint.summaryMarkdown = summaryMarkdown(blueprint);
    return blueprint;
}

// Calls no model: words in the request choose among three sets of fixed texts and tests. Job-1
// leads to job-2, then job-3 and job-4 stand side by side, and job-5 waits for both before job-6.
MissionBlueprint fallbackBlueprint(const QString& prompt, const QString& discovery)
{
    // A request may name both; the Apple words win.
    const QString lower = prompt.toLower();
    // "Swift client for a FastAPI server" sets apple and leaves python false, so it gets
    // xcodebuild and the project build tool as tests.
    const bool apple = KeywordMatch::containsAny(lower, {"swift", "xcode", "apple"});
    const bool python = !apple && KeywordMatch::containsAny(lower, {"python", "fastapi", "server"});
    // Shared by the verify gates and by the core, test and review jobs; the test job adds the
    // project test tool to it.
    const QStringList tests = apple  ? QStringList{QStringLiteral("xcodebuild"), QString(ProjectTools::buildProject)}
                              : python ? QStringList{QStringLiteral("pytest"), QStringLiteral("curl health")}
                                       : QStringList{QString(ProjectTools::buildProject)};

    MissionBlueprint blueprint;
    blueprint.intake = Text::prefix(prompt, kFallbackIntakeChars);
    blueprint.discoveryNotes = Text::prefix(discovery, kStoredDiscoveryChars);
    blueprint.architecture = apple    ? QStringLiteral("SwiftUI + services layer, XcodeGen project.yml")
                             : python ? QStringLiteral("FastAPI routes + services + tests")
                                      : QStringLiteral("Modular folders + build script");
    blueprint.wbs = QStringLiteral("Discover → Design → Implement (parallel slices) → Test → Review → Deploy");
    blueprint.agentRoles
        = QStringLiteral("explore reads; architect plans; implement writes; test verifies; review gates merge");
    blueprint.tracking = QStringLiteral("mission.json job status + worker progress bars");
    blueprint.verifyGates = tests.join(QStringLiteral(", "));

    // Fields without a parameter, such as the group and the rollback note, keep MissionJob's
    // defaults. The id, title and phase are read as Latin-1, so they cannot hold characters such
    // as "→".
    const auto job = [](const char* id, const char* title, const char* phase, QStringList dependsOn, MissionRole role,
                        QStringList acceptanceTests, QString jobPrompt) {
        MissionJob made;
        made.id = QLatin1String(id);
        made.title = QLatin1String(title);
        made.phase = QLatin1String(phase);
        made.dependsOn = std::move(dependsOn);
        made.ownerRole = role;
        made.acceptanceTests = std::move(acceptanceTests);
        made.prompt = std::move(jobPrompt);
        return made;
    };
    // Carries the request uncut, where job-2 quotes only its first 200 characters. An empty
    // request is replaced by the job's title.
    MissionJob core = job("job-3", "Core implementation", "implement", {QStringLiteral("job-2")},
                          MissionRole::implement, tests,
                          prompt.isEmpty() ? QStringLiteral("Core implementation") : prompt);
    // The limit itself does not qualify: a length of 120 gives false, 121 gives true.
    core.hyperEligible = Text::length(prompt) > kFallbackHyperRequestChars;
    // Depends on job-2 just as the core job does, so neither waits for the other; the prompt
    // therefore asks for files of its own.
    MissionJob parallelUI = job("job-4", "Parallel UI/resources", "implement", {QStringLiteral("job-2")},
                                MissionRole::implement, {},
                                QStringLiteral("Views, assets, resources slice — unique files only."));
    parallelUI.parallelGroup = QStringLiteral("impl");
    // The dependency lists name these ids as plain text, so a renamed id must be changed in each
    // list that holds it.
    blueprint.jobs = {
        job("job-1", "Discover codebase", "discovery", {}, MissionRole::explore, {},
            QStringLiteral("Read-only exploration: list key files, README, entry points.")),
        job("job-2", "Architecture & plan", "design", {QStringLiteral("job-1")}, MissionRole::architect, {},
            QStringLiteral("Confirm architecture and file layout for: ")
                + Text::prefix(prompt, kFallbackQuotedRequestChars)),
        core,
        parallelUI,
        job("job-5", "Tests & quality", "test", {QStringLiteral("job-3"), QStringLiteral("job-4")}, MissionRole::test,
            tests + QStringList{QString(ProjectTools::runProjectTests)}, QStringLiteral("Add/run tests until green.")),
        job("job-6", "Review & verify", "review", {QStringLiteral("job-5")}, MissionRole::review, tests,
            QStringLiteral("Review diff, run verify gates, report blockers.")),
    };
    blueprint.summaryMarkdown = summaryMarkdown(blueprint);
    return blueprint;
}

} // namespace BlueprintPlanner
