/*
 * Checks the two ways a trace event is made: from a thought entry and from a tool call. A thought
 * carries its own date, phase and steps into the event, while a tool call takes its time from the
 * clock and its title, detail, path and line counts from the arguments, with the caller's line and
 * summary as fallbacks. The tool tests therefore run in a fixture with a test home and a settable
 * clock. The step label of a thought entry is tested in between.
 */
#include "models/AgentTraceEvent.h"

#include "support/TestClock.h"
#include "support/TestHome.h"
#include "platform/DateCodec.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

TEST(AgentTraceEventFromThought, MapsThePhaseAndKeepsTheSteps)
{
    // The half second must survive into ts. The expected value counts seconds from 2001-01-01 UTC:
    // 8828 days are 762739200 seconds, and 05:06:07.5 adds 18367.5, giving 762757567.5.
    const QDateTime date = QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07.500Z"), Qt::ISODateWithMs);
    struct Case {
        AgentThoughtPhase phase;
        AgentTraceEventKind kind;
    };
    // Several phases share a kind, for example situation, understanding and route all become
    // investigation. The event also keeps the phase's raw text, so the finer distinction isn't
    // lost.
    const Case cases[] = {
        {AgentThoughtPhase::situation, AgentTraceEventKind::investigation},
        {AgentThoughtPhase::understanding, AgentTraceEventKind::investigation},
        {AgentThoughtPhase::route, AgentTraceEventKind::investigation},
        {AgentThoughtPhase::reasoning, AgentTraceEventKind::reasoning},
        {AgentThoughtPhase::vision, AgentTraceEventKind::reasoning},
        {AgentThoughtPhase::step, AgentTraceEventKind::reasoning},
        {AgentThoughtPhase::done, AgentTraceEventKind::reasoning},
        {AgentThoughtPhase::diagnosis, AgentTraceEventKind::diagnosis},
        {AgentThoughtPhase::plan, AgentTraceEventKind::plan},
        {AgentThoughtPhase::tool, AgentTraceEventKind::tool},
        {AgentThoughtPhase::worker, AgentTraceEventKind::worker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.phase).toStdString());
        const AgentThoughtEntry entry{QUuid::createUuid(), c.phase, QStringLiteral("thinking"), date, 2, 5};
        const AgentTraceEvent event = AgentTraceEvent::fromThought(entry);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.phase, toRaw(c.phase));
        EXPECT_EQ(event.title, QStringLiteral("thinking"));
        EXPECT_EQ(event.stepIndex, 2);
        EXPECT_EQ(event.stepTotal, 5);
        EXPECT_EQ(event.detail, std::nullopt);
        EXPECT_EQ(event.path, std::nullopt);
        EXPECT_DOUBLE_EQ(event.ts, 762757567.5);
        // The event gets an id of its own; the entry's id can't be used to find it.
        EXPECT_NE(event.id, entry.id);
    }
}

TEST(AgentThoughtEntry, StepLabelNeedsAnIndexAndATotalOfAtLeastOne)
{
    AgentThoughtEntry entry{QUuid::createUuid(), AgentThoughtPhase::step, QString(), QDateTime(), 1, 1};
    EXPECT_EQ(entry.stepLabel(), QStringLiteral("Step 1/1"));
    // Index and total are treated differently: an index of 0 is shown as it is, not shifted to 1,
    // while a total of 0 gives no label at all, nor does a missing index.
    entry.stepIndex = 0;
    entry.stepTotal = 5;
    EXPECT_EQ(entry.stepLabel(), QStringLiteral("Step 0/5"));
    entry.stepTotal = 0;
    EXPECT_EQ(entry.stepLabel(), std::nullopt);
    entry.stepTotal = 5;
    entry.stepIndex.reset();
    EXPECT_EQ(entry.stepLabel(), std::nullopt);
}

// The base class is set up before the clock scope and torn down after it, and each test gets a new
// pair, so a time set in one test doesn't carry over.
class AgentTraceEventFromTool : public TestHomeFixture {
protected:
    TestClock::Scope clockScope;
};

struct ToolCase {
    const char* name;
    ToolKind tool; // read_file: read, write_file: fileWrite, an unknown tool: other, ...
    const char* args;
    // Becomes the title when the arguments offer nothing better: an edit without a path is titled
    // "edit line", a search without a query "search line".
    const char* line;
    // Becomes the detail when the arguments give none. An empty summary must end as no detail, not
    // as an empty text.
    const char* summary;
    AgentTraceEventKind kind;
    const char* title;
    std::optional<QString> detail;
    // For an edit these hold the net change, so at most one of the two is set; an empty optional
    // means no count is given, which is not the same as 0.
    std::optional<int> added;
    std::optional<int> removed;
};

TEST_F(AgentTraceEventFromTool, BuildsTheRowFromTheToolAndItsArguments)
{
    const QString readme = QStringLiteral("~/DUZIVE/Projects/App/README.md");
    // Pieces are what lies between line feeds, so "a\nb\nc\n" counts 4, the last one empty. An
    // edit from five pieces to two gives 3 removed, one to two gives 1 added, and one to one gives
    // neither. A read shows its range only if both ends are numbers in order: 10 and 40 give
    // "L10-40", but 10 and 5, or "10" as text, fall back to the summary. The \n in these raw
    // strings is a JSON escape, turned into a line feed by the JSON parser.
    const ToolCase cases[] = {
        {"read with a range", ToolKind::read,
         R"({"path":"~/DUZIVE/Projects/App/README.md","start_line":10,"end_line":40})", "read it", "sum",
         AgentTraceEventKind::read, "Read README.md", QStringLiteral("L10-40"), {}, {}},
        {"read with a reversed range", ToolKind::read,
         R"({"path":"~/DUZIVE/Projects/App/README.md","start_line":10,"end_line":5})", "read it", "sum",
         AgentTraceEventKind::read, "Read README.md", QStringLiteral("sum"), {}, {}},
        {"read with a reversed range, no summary", ToolKind::read,
         R"({"path":"~/DUZIVE/Projects/App/README.md","start_line":10,"end_line":5})", "read it", "",
         AgentTraceEventKind::read, "Read README.md", std::nullopt, {}, {}},
        {"read with lines as text", ToolKind::read,
         R"({"path":"~/DUZIVE/Projects/App/README.md","start_line":"10","end_line":40})", "read it", "",
         AgentTraceEventKind::read, "Read README.md", std::nullopt, {}, {}},
        {"write of three pieces", ToolKind::fileWrite,
         R"({"path":"~/DUZIVE/Projects/App/README.md","content":"a\nb\nc"})", "w", "",
         AgentTraceEventKind::write, "Wrote README.md", std::nullopt, 3, {}},
        {"write ending in a line feed", ToolKind::fileWrite,
         R"({"path":"~/DUZIVE/Projects/App/README.md","content":"a\nb\nc\n"})", "w", "",
         AgentTraceEventKind::write, "Wrote README.md", std::nullopt, 4, {}},
        {"edit from five pieces to two", ToolKind::fileEdit,
         R"({"path":"~/DUZIVE/Projects/App/README.md","old_string":"1\n2\n3\n4\n5","new_string":"x\ny"})",
         "e", "ok", AgentTraceEventKind::edit, "Edited README.md", QStringLiteral("ok"), {}, 3},
        {"edit with equal counts", ToolKind::fileEdit,
         R"({"path":"~/DUZIVE/Projects/App/README.md","old_string":"a","new_string":"b"})", "e", "",
         AgentTraceEventKind::edit, "Edited README.md", std::nullopt, {}, {}},
        {"edit without a path", ToolKind::fileEdit, R"({"old_string":"a","new_string":"b\nc"})", "edit line", "",
         AgentTraceEventKind::edit, "edit line", std::nullopt, 1, {}},
        {"search with a query", ToolKind::contentSearch, R"({"query":"TODO"})", "search", "3 hits",
         AgentTraceEventKind::grep, "Grepped \"TODO\"", QStringLiteral("pattern: TODO"), {}, {}},
        {"search without a query", ToolKind::contentSearch, R"({})", "search line", "3 hits",
         AgentTraceEventKind::grep, "search line", QStringLiteral("3 hits"), {}, {}},
        {"glob", ToolKind::nameSearch, R"({"pattern":"*.swift"})", "glob", "",
         AgentTraceEventKind::search, "Searching files: *.swift", QStringLiteral("glob: *.swift"), {}, {}},
        {"list directory", ToolKind::listing, R"({})", "ls", "", AgentTraceEventKind::search, "ls",
         std::nullopt, {}, {}},
        {"build with a path", ToolKind::build, R"({"path":"~/DUZIVE/Projects/App"})", "b", "built",
         AgentTraceEventKind::tool, "Building project", QStringLiteral("App"), {}, {}},
        {"build without a path", ToolKind::build, R"({})", "b", "built", AgentTraceEventKind::tool,
         "Building project", QStringLiteral("built"), {}, {}},
        {"docs", ToolKind::research, R"({})", "docs", "", AgentTraceEventKind::research, "docs",
         std::nullopt, {}, {}},
        {"terminal", ToolKind::shell, R"({"command":"ls"})", "ls", "out", AgentTraceEventKind::worker,
         "ls", QStringLiteral("out"), {}, {}},
        {"unknown tool", ToolKind::other, R"({"path":42})", "coffee", "hot", AgentTraceEventKind::tool,
         "coffee", QStringLiteral("hot"), {}, {}},
    };
    // Set before the loop because fromTool() is given no time; the fixed ts checked below shows
    // that it reads this clock.
    clockScope.clock().setNow(QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07Z"), Qt::ISODate));
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject args = QJsonDocument::fromJson(c.args).object();
        // The recorded name is left empty, so the kind can only come from the ToolKind. The path
        // normaliser is passed in as a function.
        const AgentTraceEvent event = AgentTraceEvent::fromTool(
            QString(), c.tool, QString::fromUtf8(c.line), QString::fromUtf8(c.summary), args,
            WorkspaceBoundaryGuard::normalizeWorkspacePath);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.title, QString::fromUtf8(c.title));
        EXPECT_EQ(event.detail, c.detail);
        EXPECT_EQ(event.linesAdded, c.added);
        EXPECT_EQ(event.linesRemoved, c.removed);
        // Phase and steps belong to events made from thoughts and must stay unset for a tool call.
        EXPECT_EQ(event.phase, std::nullopt);
        EXPECT_EQ(event.stepIndex, std::nullopt);
        EXPECT_DOUBLE_EQ(event.ts, 762757567.0);
        // Only a path that is a JSON string counts: the unknown tool's 42 is treated like no path,
        // not turned into text.
        if (args.value(QStringLiteral("path")).isString())
            EXPECT_EQ(event.path, WorkspaceBoundaryGuard::normalizeWorkspacePath(
                                      args.value(QStringLiteral("path")).toString()));
        else
            EXPECT_EQ(event.path, std::nullopt);
    }

    // Two recorded names keep the timeline's research and worker kinds, whatever (if
    // anything) they declare.
    for (const ToolKind declared : {ToolKind::other, ToolKind::shell}) {
        // These calls pass no arguments, so there is no path to normalise and the last parameter
        // can stay empty.
        EXPECT_EQ(AgentTraceEvent::fromTool(QStringLiteral("store_research"), declared, QStringLiteral("r"), QString(), {}, {}).kind,
                  AgentTraceEventKind::research);
        EXPECT_EQ(AgentTraceEvent::fromTool(QStringLiteral("hyper_army"), declared, QStringLiteral("h"), QString(), {}, {}).kind,
                  AgentTraceEventKind::worker);
    }

    // The loop above computes its expected path with the same function it hands in. This check
    // spells the result out instead: the leading ~ becomes the test home directory.
    const AgentTraceEvent read = AgentTraceEvent::fromTool(
        QStringLiteral("read_file"), ToolKind::read, QString(), QString(), QJsonObject{{QStringLiteral("path"), readme}},
        WorkspaceBoundaryGuard::normalizeWorkspacePath);
    EXPECT_EQ(read.path, testHome.home() + QStringLiteral("/DUZIVE/Projects/App/README.md"));
}

} // namespace
