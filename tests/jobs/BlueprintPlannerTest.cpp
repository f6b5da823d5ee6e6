/*
 * Checks the parts of the blueprint planner that need no model call. A reply is either parsed
 * whole or refused, and the fallback builds six fixed jobs from the words and the length of the
 * request. The resulting blueprint is then turned into a summary, plan options and the context for
 * a single job. The last groups cover which profile acts as architect and what is noted about a
 * project folder. Many limits are tested with emoji, which shows that they count characters and
 * not UTF-16 units.
 */
#include "services/jobs/BlueprintPlanner.h"

#include "platform/Text.h"
#include "services/codetools/RepoFileIndex.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using BlueprintPlanner::fallbackBlueprint;
using BlueprintPlanner::parseBlueprintJSON;

// Each of these characters takes two UTF-16 units in a QString. A cut at 300 units would leave 150
// of them, and an odd limit would split one in half, so a comparison with emoji(300) passes only
// if whole characters are counted.
QString emoji(qsizetype count)
{
    return QStringLiteral("😀").repeated(count);
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Holds just the id and the title, the two keys a job cannot do without; the rest takes defaults.
QJsonObject jobObject(const QString& id, const QString& title)
{
    return {{"id", id}, {"title", title}};
}

// A reply with `count` plain jobs and `extra` keys at the top level.
QJsonObject replyWithJobs(int count, QJsonObject extra = {})
{
    QJsonArray jobs;
    for (int i = 1; i <= count; ++i)
        jobs.append(jobObject("job-" + QString::number(i), "Step " + QString::number(i)));
    // Works on the function's own copy of `extra`, and replaces a "jobs" key if the caller passed
    // one.
    extra.insert("jobs", jobs);
    return extra;
}

TEST(BlueprintPlannerReply, RepliesThatSpoilTheWholeBlueprint)
{
    QJsonObject noTitle = replyWithJobs(10);
    // toArray gives a copy, so the changed array has to be put back into the object below.
    QJsonArray jobs = noTitle["jobs"].toArray();
    // Goes in as the fifth entry, with good jobs on both sides, so the parser can neither stop
    // before it nor skip it.
    jobs.insert(4, QJsonObject{{"id", "job-x"}});
    noTitle["jobs"] = jobs;

    const auto withJob = [](const QJsonObject& job) { return compact(QJsonObject{{"jobs", QJsonArray{job}}}); };
    const QString good = compact(replyWithJobs(1));
    struct Case {
        const char* name;
        QString reply;
    };
    // One bad part refuses the whole reply; nothing is repaired or left out. Types are not
    // converted either: "true" and 1 are no booleans, and a number is no dependency id. The fence
    // is recognised only with its language word in lower case, so ```JSON leaves text behind that
    // is not JSON.
    const Case cases[] = {
        {"a sentence before the object", "Here is the blueprint:\n" + good},
        {"a sentence after the object", good + "\nHope this helps."},
        {"a fence with its language word in capitals", "```JSON\n" + good + "\n```"},
        {"no jobs", compact(QJsonObject{{"intake", "x"}})},
        {"an empty job list", compact(QJsonObject{{"jobs", QJsonArray()}})},
        {"null jobs", R"({"jobs": null})"},
        {"jobs that are no array", R"({"jobs": {"id": "a", "title": "b"}})"},
        {"a job that is no object", R"({"jobs": ["job-1"]})"},
        {"one job without a title among ten", compact(noTitle)},
        {"a null id", withJob({{"id", QJsonValue::Null}, {"title", "t"}})},
        {"a number in depends_on", withJob({{"id", "a"}, {"title", "t"}, {"depends_on", QJsonArray{1}}})},
        {"a string for hyper_eligible", withJob({{"id", "a"}, {"title", "t"}, {"hyper_eligible", "true"}})},
        {"a number for hyper_eligible", withJob({{"id", "a"}, {"title", "t"}, {"hyper_eligible", 1}})},
        {"an array for the role", withJob({{"id", "a"}, {"title", "t"}, {"owner_role", QJsonArray{"test"}}})},
        {"an object for wbs", compact(replyWithJobs(1, {{"wbs", QJsonObject{{"a", "b"}}}}))},
        {"a top-level array", "[" + good + "]"},
        {"no JSON at all", "I could not plan this."},
    };
    // The expected value is nullopt and not an empty blueprint, which is how a caller can tell
    // that the fallback is needed.
    for (const Case& c : cases)
        EXPECT_EQ(parseBlueprintJSON(c.reply, "build it", "notes"), std::nullopt) << c.name;
}

TEST(BlueprintPlannerReply, FencesAnywhereAreRemovedAndNullMeansAbsent)
{
    const QString reply = "\n\n```json\n" + compact(replyWithJobs(1, {{"wbs", QJsonValue::Null}})) + "\n```\n\n";
    const std::optional<MissionBlueprint> blueprint = parseBlueprintJSON(reply, "build it", "notes");
    ASSERT_TRUE(blueprint);
    EXPECT_EQ(blueprint->wbs, "Phased implementation");

    // Fences inside the text go too: what is left must still be one object.
    const QString split = "{\"jobs\": [```{\"id\": \"a\", \"title\": \"t\"}```]}";
    // Without the two fence marks the text reads {"jobs": [{"id": "a", "title": "t"}]}, which is a
    // valid reply.
    ASSERT_TRUE(parseBlueprintJSON(split, "p", "d"));
}

TEST(BlueprintPlannerReply, JobFieldsTakeTheirDefaults)
{
    // The first job sets each key, the second has a role in the wrong case and an empty prompt,
    // and the third has empty strings for id and title. Empty strings are filled in, whereas a
    // missing title or a null id refuses the reply.
    const QJsonObject reply{
        {"intake", "goal"},
        {"architecture", "MVC"},
        {"wbs", "phases"},
        {"agentRoles", "roles"},
        {"tracking", "board"},
        {"verifyGates", "ci"},
        {"jobs",
         QJsonArray{
             QJsonObject{{"id", "scan"},
                         {"title", "Scan"},
                         {"phase", "discovery"},
                         {"depends_on", QJsonArray{"ghost"}},
                         {"parallel_group", ""},
                         {"owner_role", "explore"},
                         {"acceptance_tests", QJsonArray{"pytest"}},
                         {"rollback_note", "undo"},
                         {"hyper_eligible", true},
                         {"prompt", "Look around"}},
             QJsonObject{{"id", "b"}, {"title", "Capitalised role"}, {"owner_role", "Test"}, {"prompt", ""}},
             QJsonObject{{"id", ""}, {"title", ""}, {"owner_role", QJsonValue::Null}},
         }},
    };
    const std::optional<MissionBlueprint> blueprint = parseBlueprintJSON(compact(reply), "request", "notes");
    ASSERT_TRUE(blueprint);
    EXPECT_EQ(blueprint->intake, "goal");
    EXPECT_EQ(blueprint->architecture, "MVC");
    EXPECT_EQ(blueprint->verifyGates, "ci");
    ASSERT_EQ(blueprint->jobs.size(), 3);

    // The expected jobs are compared whole, so fields left unset here are checked against the
    // defaults of MissionJob as well.
    MissionJob scan("scan", MissionRole::explore);
    scan.title = "Scan";
    scan.phase = "discovery";
    scan.dependsOn = {"ghost"}; // dependencies are not checked
    // An empty group is kept as a present value and is not the same as having no group.
    scan.parallelGroup = QString("");
    scan.acceptanceTests = {"pytest"};
    scan.rollbackNote = QString("undo");
    scan.hyperEligible = true;
    scan.prompt = "Look around";
    EXPECT_EQ(blueprint->jobs[0], scan);

    // Roles are matched with their letter case, so "Test" is not known and becomes implement. An
    // empty prompt takes the job's title.
    MissionJob capitalised("b", MissionRole::implement);
    capitalised.title = "Capitalised role";
    capitalised.phase = "implement";
    capitalised.prompt = "Capitalised role";
    EXPECT_EQ(blueprint->jobs[1], capitalised);

    // The number comes from the position in the list, counted from 1: the third job becomes job-3
    // with the title "Job 3". Its prompt is taken from the title after that title has been filled
    // in.
    MissionJob unnamed("job-3", MissionRole::implement);
    unnamed.title = "Job 3";
    unnamed.phase = "implement";
    unnamed.prompt = "Job 3";
    EXPECT_EQ(blueprint->jobs[2], unnamed);
}

TEST(BlueprintPlannerReply, LimitsCutTheJobsAndTheTexts)
{
    // Each text is one character over its limit. The reply has no intake, so the request stands in
    // for it and is cut to 300 characters, and the discovery notes are cut to 1500.
    const QString request = emoji(301);
    const QString discovery = emoji(1501);
    const std::optional<MissionBlueprint> blueprint
        = parseBlueprintJSON(compact(replyWithJobs(25)), request, discovery);
    ASSERT_TRUE(blueprint);
    ASSERT_EQ(blueprint->jobs.size(), 20);
    EXPECT_EQ(blueprint->jobs.last().id, "job-20");
    EXPECT_EQ(blueprint->intake, emoji(300));
    EXPECT_EQ(blueprint->discoveryNotes, emoji(1500));
    EXPECT_EQ(blueprint->architecture, "See WBS");
    EXPECT_EQ(blueprint->agentRoles, "Role per job owner_role");
    EXPECT_EQ(blueprint->tracking, "mission.json statuses");
    EXPECT_EQ(blueprint->verifyGates, "build + tests");
    // The summary counts what was kept.
    EXPECT_TRUE(blueprint->summaryMarkdown.contains("## Job Manifest (20 jobs)"));
    // Each manifest line starts with this mark, so the count shows that the five jobs past the
    // limit are missing from the text too.
    EXPECT_EQ(blueprint->summaryMarkdown.count("\n- **job-"), 20);
    EXPECT_EQ(blueprint->summaryMarkdown, BlueprintPlanner::summaryMarkdown(*blueprint));

    // The jobs past the cut are still read: a bad one there spoils the reply.
    QJsonObject spoiled = replyWithJobs(25);
    QJsonArray jobs = spoiled["jobs"].toArray();
    // Index 24 is the 25th job, beyond the 20 that are kept, and its id is a number where a string
    // is required.
    jobs[24] = QJsonObject{{"id", 25}, {"title", "t"}};
    spoiled["jobs"] = jobs;
    EXPECT_EQ(parseBlueprintJSON(compact(spoiled), request, discovery), std::nullopt);
}

// Flattens each job to one line, so that a failed comparison shows the whole table. A "-" stands
// for an absent parallel group, which keeps it apart from an empty one.
QStringList jobRows(const MissionBlueprint& blueprint)
{
    QStringList rows;
    for (const MissionJob& job : blueprint.jobs) {
        rows.append(QStringList{job.id, job.title, job.phase, job.dependsOn.join(','), job.parallelGroup.value_or("-"),
                                toRaw(job.ownerRole), job.acceptanceTests.join(','),
                                job.hyperEligible ? "hyper" : "one", toRaw(job.status)}
                        .join(" | "));
    }
    return rows;
}

TEST(BlueprintPlannerFallback, SixJobsWithTestsByTheRequestsWords)
{
    const QString python = "write a python tool that renames photos";
    const MissionBlueprint blueprint = fallbackBlueprint(python, "discovered");
    // Jobs 3 and 4 both depend on job 2 alone and can run side by side, and job 5 waits for both.
    // The tests chosen from the request go to jobs 3, 5 and 6, with run_project_tests added for
    // job 5. Job 4 is the only one with a parallel group.
    EXPECT_EQ(jobRows(blueprint),
              (QStringList{
                  "job-1 | Discover codebase | discovery |  | - | explore |  | one | queued",
                  "job-2 | Architecture & plan | design | job-1 | - | architect |  | one | queued",
                  "job-3 | Core implementation | implement | job-2 | - | implement | pytest,curl health | one | queued",
                  "job-4 | Parallel UI/resources | implement | job-2 | impl | implement |  | one | queued",
                  "job-5 | Tests & quality | test | job-3,job-4 | - | test | pytest,curl health,run_project_tests "
                  "| one | queued",
                  "job-6 | Review & verify | review | job-5 | - | review | pytest,curl health | one | queued",
              }));
    EXPECT_EQ(blueprint.jobs[0].prompt, "Read-only exploration: list key files, README, entry points.");
    EXPECT_EQ(blueprint.jobs[1].prompt, "Confirm architecture and file layout for: " + python);
    EXPECT_EQ(blueprint.jobs[2].prompt, python);
    EXPECT_EQ(blueprint.jobs[3].prompt, "Views, assets, resources slice — unique files only.");
    EXPECT_EQ(blueprint.jobs[4].prompt, "Add/run tests until green.");
    EXPECT_EQ(blueprint.jobs[5].prompt, "Review diff, run verify gates, report blockers.");
    EXPECT_EQ(blueprint.architecture, "FastAPI routes + services + tests");
    EXPECT_EQ(blueprint.verifyGates, "pytest, curl health");
    EXPECT_EQ(blueprint.wbs, "Discover → Design → Implement (parallel slices) → Test → Review → Deploy");
    EXPECT_EQ(blueprint.summaryMarkdown, BlueprintPlanner::summaryMarkdown(blueprint));

    struct Case {
        QString request;
        QString architecture;
        QString gates;
    };
    // The first request names both FastAPI and Swift, and the Swift rules win. A request that
    // matches neither set gets the general architecture, with build_project as its one gate.
    const Case cases[] = {
        {"a FastAPI server written in Swift", "SwiftUI + services layer, XcodeGen project.yml",
         "xcodebuild, build_project"},
        {"an Apple Watch face", "SwiftUI + services layer, XcodeGen project.yml", "xcodebuild, build_project"},
        {"a web page", "Modular folders + build script", "build_project"},
    };
    for (const Case& c : cases) {
        const MissionBlueprint other = fallbackBlueprint(c.request, "");
        EXPECT_EQ(other.architecture, c.architecture) << qPrintable(c.request);
        EXPECT_EQ(other.verifyGates, c.gates) << qPrintable(c.request);
    }
}

TEST(BlueprintPlannerFallback, LengthsOfTheRequestDecideTheCutsAndTheHyperCore)
{
    // The third job becomes eligible when the request has more than 120 characters. The 120 emoji
    // are 240 units, so counting units would already make this case true.
    EXPECT_FALSE(fallbackBlueprint(emoji(120), "").jobs[2].hyperEligible);
    EXPECT_TRUE(fallbackBlueprint(emoji(121), "").jobs[2].hyperEligible);

    // The fallback has limits of its own: 500 characters for the intake, where a parsed reply
    // allows 300, and 200 for the request quoted in the second job's prompt.
    const MissionBlueprint long_ = fallbackBlueprint(emoji(600), emoji(1600));
    EXPECT_EQ(long_.intake, emoji(500));
    EXPECT_EQ(long_.discoveryNotes, emoji(1500));
    EXPECT_EQ(long_.jobs[1].prompt, "Confirm architecture and file layout for: " + emoji(200));

    // An empty request is accepted. The third job, whose prompt is normally the request itself,
    // then uses its title, while the second keeps its lead-in with nothing after it.
    const MissionBlueprint empty = fallbackBlueprint("", "");
    EXPECT_EQ(empty.intake, "");
    EXPECT_EQ(empty.jobs[1].prompt, "Confirm architecture and file layout for: ");
    EXPECT_EQ(empty.jobs[2].prompt, "Core implementation");
}

// Sets an id, a title and a prompt that can be told apart in the output; phase and status stay at
// their defaults.
MissionJob summaryJob(const QString& id, MissionRole role, QStringList deps, QStringList tests)
{
    MissionJob job(id, role);
    job.title = "Title " + id;
    job.dependsOn = std::move(deps);
    job.acceptanceTests = std::move(tests);
    job.prompt = "Do " + id;
    return job;
}

TEST(BlueprintPlannerTexts, SummaryListsTheJobsWithTheirDependenciesAndTests)
{
    MissionBlueprint blueprint;
    blueprint.intake = "goal";
    // Set directly, past the 1500 characters that the parser and the fallback allow, to reach the
    // summary's own cut at 2000.
    blueprint.discoveryNotes = emoji(2001);
    blueprint.architecture = "arch";
    blueprint.wbs = "wbs";
    blueprint.agentRoles = "roles";
    blueprint.tracking = "track";
    blueprint.verifyGates = "gates";
    blueprint.jobs = {summaryJob("a", MissionRole::explore, {}, {}),
                      summaryJob("b", MissionRole::test, {"a", "x"}, {"pytest", "lint"})};
    // The first job has neither dependencies nor tests: its "deps:" label stays with nothing after
    // it, while the tests part is left out. The dependency x names no job in the list and is
    // printed all the same.
    EXPECT_EQ(BlueprintPlanner::summaryMarkdown(blueprint),
              "# Mission Blueprint\n\n## Intake\ngoal\n\n## Discovery\n" + emoji(2000)
                  + "\n\n## Architecture\narch\n\n## Work Breakdown\nwbs\n\n## Agent Roles\nroles\n\n## Tracking\n"
                    "track\n\n## Verify Gates\ngates\n\n## Job Manifest (2 jobs)\n"
                    "- **a** · Title a · `explore` · deps: \n"
                    "- **b** · Title b · `test` · deps: a,x · tests: pytest, lint");
}

TEST(BlueprintPlannerTexts, PlanOptionsForNoJobsAndForMoreThanEight)
{
    const QList<PlanOption> none = BlueprintPlanner::planOptions(MissionBlueprint());
    // There are three options even without jobs, so code that shows them need not handle an empty
    // list; only the texts change.
    ASSERT_EQ(none.size(), 3);
    EXPECT_EQ(none[0].body, "• Run first manifest job only");
    EXPECT_EQ(none[1].body, "• 0 scheduled jobs\n");
    EXPECT_EQ(none[2].title, "Revise / skip");
    EXPECT_EQ(none[2].body, "• Skip manifest execution\n• Revise prompt or ask follow-up\n• No jobs queued");

    MissionBlueprint twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.jobs.append(summaryJob("job-" + QString::number(i), MissionRole::implement, {}, {}));
    twelve.jobs[0].prompt = emoji(250);
    const QList<PlanOption> options = BlueprintPlanner::planOptions(twelve);
    EXPECT_EQ(options[0].index, 1);
    EXPECT_EQ(options[0].title, "Execute Job 1 only");
    // The prompt of 250 characters is cut to 200 in the option's text.
    EXPECT_EQ(options[0].body, "• Title job-1\n• Role: implement\n• " + emoji(200));
    EXPECT_EQ(options[1].title, "Execute full manifest");
    // The heading gives the full number, 12, but only the first eight jobs are listed. The
    // heading's own bullet has no line break before it, so the count of 8 below covers just the
    // job lines.
    EXPECT_TRUE(options[1].body.startsWith("• 12 scheduled jobs\n• job-1: Title job-1\n"));
    EXPECT_TRUE(options[1].body.endsWith("\n• job-8: Title job-8"));
    EXPECT_EQ(options[1].body.count("\n• "), 8);
    // The ids are made anew on each call, so an option has to be looked up in the list that was
    // shown and not in a fresh one.
    EXPECT_NE(options[0].id, BlueprintPlanner::planOptions(twelve)[0].id);
}

TEST(BlueprintPlannerTexts, JobContextNamesTheMissionJobAndItsTests)
{
    MissionManifest manifest;
    // The context shows just the first eight hex digits of this id, in capitals: 3F2504E0.
    manifest.missionID = QUuid("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}");
    MissionJob job = summaryJob("job-2", MissionRole::architect, {}, {"xcodebuild", "pytest"});
    job.phase = "design";
    const QString tail = "\n\nExecute ONLY this job's scope. Do not start later manifest jobs.\n"
                         "When finished, ensure acceptance tests would pass — run build_project / run_project_tests "
                         "as needed.";

    const QString context = BlueprintPlanner::roleSystemContext(job, manifest);
    // The heading is checked in two pieces, its start here and its closing bracket below, so the
    // text between the brackets is left open.
    EXPECT_TRUE(context.startsWith("SCHEDULED MISSION JOB ("));
    EXPECT_TRUE(context.endsWith("):\n- Mission ID: 3F2504E0\n- Job: job-2 — Title job-2\n- Phase: design\n"
                                 "- Role: architect\n- Acceptance tests (must pass before job is done): xcodebuild, "
                                 "pytest\n"
                                 + tail))
        << qPrintable(context);

    // The note gets a line of its own between the tests and the closing text. Without a note that
    // line is empty, which is why the check above has an extra line break before the tail. The
    // label for the tests stays even when the list is empty.
    job.rollbackNote = QString("restore the backup");
    job.acceptanceTests.clear();
    EXPECT_TRUE(BlueprintPlanner::roleSystemContext(job, manifest)
                    .endsWith("must pass before job is done): \n- Rollback note: restore the backup" + tail));
}

// A fresh id for each profile keeps two of them from comparing equal by chance.
ModelProfile namedProfile(const QString& name, const QString& modelID)
{
    ModelProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.modelID = modelID;
    return profile;
}

TEST(BlueprintPlannerArchitect, TheFirstFableProfileOrThePreset)
{
    using BlueprintPlanner::ArchitectRegistry;
    using BlueprintPlanner::architectProfile;
    // The name is searched for "fable" in any letter case, but the model id only in lower case. So
    // "My FABLE" matches by its name and "fable-7b" by its model, while the model id "Fable-70b"
    // does not match.
    const ModelProfile plain = namedProfile("Coder", "qwen");
    const ModelProfile capitalModel = namedProfile("Big model", "Fable-70b");
    const ModelProfile byName = namedProfile("My FABLE", "llama");
    const ModelProfile byModel = namedProfile("Other", "fable-7b");

    // No registry, an empty one and one without a match all lead to the preset, which compares
    // equal from one call to the next.
    EXPECT_EQ(architectProfile(std::nullopt), ModelProfile::fable5());
    EXPECT_EQ(architectProfile(ArchitectRegistry{}), ModelProfile::fable5());
    EXPECT_EQ(architectProfile(ArchitectRegistry{{plain, capitalModel}, {}}), ModelProfile::fable5());
    // The first match in list order is taken. A match by name has no precedence over one by model,
    // as the swapped list on the next line shows.
    EXPECT_EQ(architectProfile(ArchitectRegistry{{plain, capitalModel, byName, byModel}, {}}), byName);
    EXPECT_EQ(architectProfile(ArchitectRegistry{{byModel, byName}, {}}), byModel);
}

class BlueprintDiscoveryTest : public ::testing::Test {
protected:
    TestHome home;
    TestClock::Scope clockScope;
    QTemporaryDir folder;

    void write(const QString& name, const QByteArray& bytes)
    {
        // The file is local, so it is flushed and closed when the helper returns, before the
        // planner reads the folder.
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The repository index the notes begin with, as it reads now.
    QString index() const { return RepoFileIndex::formatMarkdown(RepoFileIndex::build(folder.path()), 50); }
};

TEST_F(BlueprintDiscoveryTest, AMissingFolderIsNamedAsPassed)
{
    // The message repeats the path as it was passed, with the tilde not expanded. An empty path
    // counts as missing and leaves the end of the message bare.
    EXPECT_EQ(BlueprintPlanner::discoverProject("~/no/such/project"),
              "Discovery: project folder missing at ~/no/such/project");
    EXPECT_EQ(BlueprintPlanner::discoverProject(""), "Discovery: project folder missing at ");
}

TEST_F(BlueprintDiscoveryTest, AFolderWithoutMarkersGivesTheIndexAndOneLineFeed)
{
    // A source file alone is neither a readme nor a project marker, so the notes are the index
    // with a single line break after it.
    write("main.c", "int main(void) { return 0; }\n");
    EXPECT_EQ(BlueprintPlanner::discoverProject(folder.path()), index() + "\n");
}

TEST_F(BlueprintDiscoveryTest, TheFirstReadableReadmeAndTheProjectMarkers)
{
    // The seven characters of the heading line and 1300 emoji make 1307, which is over the 1200
    // kept from a readme.
    write("README.md", QStringLiteral("# Shop\n").toUtf8() + emoji(1300).toUtf8());
    // Present in both rounds but not quoted in either, because a readme that can be read comes
    // before it.
    write("AGENTS.md", "agents");
    write("project.yml", "name: Shop\n");
    write("requirements.txt", "fastapi\n");
    // The index is built again for each comparison, since the files written by the test can appear
    // in it.
    EXPECT_EQ(BlueprintPlanner::discoverProject(folder.path()),
              index() + "\n\n\n### README.md\n" + Text::prefix("# Shop\n" + emoji(1300), 1200)
                  + "\n\n• XcodeGen project.yml detected\n• Python requirements.txt detected");

    // A readme that is not UTF-8 is passed over for the next name.
    write("README.md", QByteArray("\xff\xfe broken"));
    // The byte 0xFF cannot occur in UTF-8, so the file above cannot be decoded and this name is
    // tried next. The heading in the notes shows the name that was really used.
    write("readme.md", "lower-case readme");
    EXPECT_EQ(BlueprintPlanner::discoverProject(folder.path()),
              index() + "\n\n\n### readme.md\nlower-case readme"
                  + "\n\n• XcodeGen project.yml detected\n• Python requirements.txt detected");
}

TEST_F(BlueprintDiscoveryTest, TheIndexListsFiftySampleFiles)
{
    // The number is padded to two digits, so the names run from File00 to File59. The index states
    // all 60, lists 50 and sums up the remaining 10 in one line.
    for (int i = 0; i < 60; ++i)
        write(QString("File%1.swift").arg(i, 2, 10, QChar('0')), "import Foundation\n");
    const QString notes = BlueprintPlanner::discoverProject(folder.path());
    EXPECT_TRUE(notes.contains("**Key source files (60):**"));
    EXPECT_TRUE(notes.contains("  … +10 more"));
}

} // namespace
