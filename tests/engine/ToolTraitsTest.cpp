/*
 * Checks each accepted tool name twice: once against literal name tables kept in the test, once
 * against the ToolSpec that the shared registry returns for it. The functions ending in ByName
 * hold the expected answers, while counterByKind, workKind and the predicates in the rule list ask
 * the production code. The main test first proves that the names in the rule list are accepted
 * ones, then walks all accepted names and compares both answers for traits, counters, trace events
 * and work rows. Two smaller tests cover entries that reach the work rows under other names, and
 * names that the registry must not resolve.
 */
#include "models/AgentTraceEvent.h"
#include "services/engine/common/AgentSessionStats.h"
#include "services/jobs/TaskOrchestrator.h"
#include "services/tools/ToolDispatcher.h"
#include "services/tools/ToolRegistry.h"
#include "support/DeclaredTools.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

// What the run does with a call follows the traits its tool declares. Before the tools
// declared them, each place named the tools it meant; those names are kept here, and
// every accepted name of every declared tool answers through its traits exactly as it
// answered by name.
namespace {

using ToolTraitsTest = DeclaredToolsTest;

QSet<QString> names(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* name : list)
        set.insert(QString::fromUtf8(name));
    return set;
}

// The counter a call moved when calls were counted by name.
enum class Counter { read, edited, written, search, terminal, browser, other };

// Exact names are tested before the browser_ prefix. The prefix also matches names that are not
// tools, such as browser_teleport, so this answer is comparable with the registry only for
// accepted names.
Counter counterByName(const QString& name)
{
    if (name == QLatin1String("read_file"))
        return Counter::read;
    if (name == QLatin1String("edit_file"))
        return Counter::edited;
    if (name == QLatin1String("write_file"))
        return Counter::written;
    if (name == QLatin1String("search_files") || name == QLatin1String("glob_files"))
        return Counter::search;
    if (name == QLatin1String("run_terminal") || name == QLatin1String("ssh_run"))
        return Counter::terminal;
    if (name.startsWith(QLatin1String("browser_")))
        return Counter::browser;
    return Counter::other;
}

// Finds the counter by experiment: it records one call in fresh stats and returns the first
// counter that is no longer zero. No mapping from kind to counter is repeated here, so a change in
// AgentSessionStats::record shows up in the comparison.
Counter counterByKind(ToolKind kind)
{
    AgentSessionStats stats;
    stats.record(kind);
    if (stats.filesRead)
        return Counter::read;
    if (stats.filesEdited)
        return Counter::edited;
    if (stats.filesWritten)
        return Counter::written;
    if (stats.searches)
        return Counter::search;
    if (stats.terminalRuns)
        return Counter::terminal;
    if (stats.browserActions)
        return Counter::browser;
    // When none of the six named counters moved, the call must still have been counted somewhere.
    // EXPECT is used because ASSERT returns without a value and so compiles only in void
    // functions.
    EXPECT_EQ(stats.otherTools, 1);
    return Counter::other;
}

// The trace event kind a call made when the trace named its tools.
AgentTraceEventKind traceKindByName(const QString& name)
{
    using Kind = AgentTraceEventKind;
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("read_file"), Kind::read},
        {QStringLiteral("edit_file"), Kind::edit},
        {QStringLiteral("write_file"), Kind::write},
        {QStringLiteral("search_files"), Kind::grep},
        {QStringLiteral("glob_files"), Kind::search},
        {QStringLiteral("list_directory"), Kind::search},
        {QStringLiteral("generate_project_docs"), Kind::research},
        {QStringLiteral("run_terminal"), Kind::worker},
        {QStringLiteral("ssh_run"), Kind::worker},
    };
    // Names outside the table fall back to the generic tool kind, so a newly declared tool passes
    // only if its trace event is generic too or it gets a row here.
    return kinds.value(name, Kind::tool);
}

// The work-trace row kind a call made when the rows named their tools.
AgentWorkItemKind workKindByName(const QString& name)
{
    using Kind = AgentWorkItemKind;
    // This table differs from the trace table on purpose of the rows: ssh_run is deploy here but
    // worker in the trace, and create_directory is write here but the generic tool kind there. The
    // two cannot be merged.
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("read_file"), Kind::read},
        {QStringLiteral("search_files"), Kind::search},
        {QStringLiteral("glob_files"), Kind::search},
        {QStringLiteral("edit_file"), Kind::edit},
        {QStringLiteral("write_file"), Kind::write},
        {QStringLiteral("create_directory"), Kind::write},
        {QStringLiteral("run_project_tests"), Kind::test},
        {QStringLiteral("test_project"), Kind::test},
        {QStringLiteral("build_project"), Kind::build},
        {QStringLiteral("build_game"), Kind::build},
        {QStringLiteral("launch_mac_app"), Kind::deploy},
        {QStringLiteral("deploy_web_fix"), Kind::deploy},
        {QStringLiteral("ssh_run"), Kind::deploy},
        {QStringLiteral("run_terminal"), Kind::terminal},
    };
    // The fallback looks inside the name: spawn_workers contains "worker" and gives worker, while
    // hyper_army does not and gives terminal.
    return kinds.value(name, name.contains(QLatin1String("worker")) ? Kind::worker : Kind::terminal);
}

// Passes the name along with the kind because names without a declaration all have kind other; for
// those, toolKind has only the name left to tell a worker row from a terminal one.
AgentWorkItemKind workKind(const QString& name)
{
    return TaskOrchestrator::toolKind(ToolRegistry::shared().kindOf(name), name);
}

TEST_F(ToolTraitsTest, EveryAcceptedNameAnswersAsTheNameRulesDid)
{
    // One behaviour stated twice: byName is the full set of tools that show it, byTraits decides
    // it from the declaration, and what labels the failure message.
    struct Rule {
        const char* what;
        QSet<QString> byName;
        std::function<bool(const ToolSpec&)> byTraits;
    };
    const QList<Rule> rules = {
        {"refused as media on a task that asks for none",
         names({"generate_image", "generate_video", "generate_3d", "create_story_video"}),
         [](const ToolSpec& declared) { return declared.kind == ToolKind::media; }},
        {"connects to a GPU server", names({"generate_image", "generate_video", "generate_3d"}),
         [](const ToolSpec& declared) { return declared.usesGpu; }},
        {"a failure becomes the build error", names({"build_project", "xcode_run"}),
         [](const ToolSpec& declared) { return declared.failureSetsBuildError; }},
        {"a success clears the build error", names({"build_project", "xcode_fix_signing"}),
         [](const ToolSpec& declared) { return declared.successClearsBuildError; }},
        {"followed by the post-build repairs", names({"build_project"}),
         [](const ToolSpec& declared) { return declared.kind == ToolKind::build; }},
        {"gets the max-mode reminder", names({"write_file", "edit_file", "build_project"}),
         [](const ToolSpec& declared) {
             return declared.kind == ToolKind::fileWrite || declared.kind == ToolKind::fileEdit || declared.kind == ToolKind::build;
         }},
        {"guarded by the project memory", names({"write_file", "edit_file"}),
         [](const ToolSpec& declared) { return declared.kind == ToolKind::fileWrite || declared.kind == ToolKind::fileEdit; }},
        {"counted as a successful mutation", names({"write_file", "edit_file"}),
         [](const ToolSpec& declared) {
             // Asks recordSuccess itself instead of restating its condition. The stats are new for
             // each call, so a count of 1 can come only from this tool.
             AgentSessionStats stats;
             stats.recordSuccess(declared, ToolResult::success(QStringLiteral("done")));
             return stats.mutationsSucceeded == 1;
         }},
        {"opens the terminal view first", names({"duzive_system_audit"}),
         [](const ToolSpec& declared) { return declared.showsTerminal; }},
        {"counted as a successful build", names({"build_project"}),
         [](const ToolSpec& declared) {
             AgentSessionStats stats;
             stats.recordSuccess(declared, ToolResult::success(QStringLiteral("✅ built")));
             return stats.buildsSucceeded == 1;
         }},
    };

    // Without this first pass, a misspelled or withdrawn name in a rule would go unnoticed,
    // because the loop below visits accepted names only.
    const QStringList accepted = ToolExecutor::acceptedToolNames();
    for (const Rule& rule : rules) {
        for (const QString& name : rule.byName)
            EXPECT_TRUE(accepted.contains(name)) << rule.what << ": " << name.toStdString();
    }
    for (const QString& name : accepted) {
        const std::optional<ToolSpec> declared = ToolRegistry::shared().tool(name);
        // Stops the test here, since the declaration is dereferenced in the checks that follow.
        ASSERT_TRUE(declared) << name.toStdString();
        EXPECT_EQ(ToolRegistry::shared().kindOf(name), declared->kind) << name.toStdString();
        // Equality works in both directions: a listed tool that lacks the trait fails, and so does
        // an unlisted tool that has it. build_project, for example, must satisfy five rules: both
        // build error rules, the post-build repairs, the max-mode reminder and the successful
        // build count.
        for (const Rule& rule : rules)
            EXPECT_EQ(rule.byTraits(*declared), rule.byName.contains(name)) << rule.what << ": " << name.toStdString();
        EXPECT_EQ(counterByKind(declared->kind), counterByName(name)) << name.toStdString();
        EXPECT_EQ(AgentTraceEvent::fromTool(name, declared->kind, name, QString(), {}, {}).kind, traceKindByName(name))
            << name.toStdString();
        EXPECT_EQ(workKind(name), workKindByName(name)) << name.toStdString();
    }
}

TEST_F(ToolTraitsTest, TheMissionsOwnEntriesKeepTheirRows)
{
    // What the missions and the post-build repairs record besides tool calls.
    for (const char* name : {"army_of_workers", "worker", "hyper_army", "fix_duplicate_contentview", "xcode_fix_signing",
                             "run_project_tests", "spawn_workers"})
        EXPECT_EQ(workKind(QString::fromUtf8(name)), workKindByName(QString::fromUtf8(name))) << name;
}

TEST_F(ToolTraitsTest, AnUnknownNameHasNoTraits)
{
    // Near misses of real names: a different case, a known prefix with an unknown ending, one
    // letter too many, and nothing at all. None may resolve, so lookup has to be exact, and kindOf
    // must answer other rather than fail.
    for (const char* name : {"Write_File", "browser_teleport", "generate_images", ""}) {
        EXPECT_FALSE(ToolRegistry::shared().tool(QString::fromUtf8(name))) << name;
        EXPECT_EQ(ToolRegistry::shared().kindOf(QString::fromUtf8(name)), ToolKind::other) << name;
    }
}

} // namespace
