/*
 * The tests follow a request from the decision to use several workers, through planMission, to the
 * prompts and the summary made from the finished mission. planMission picks the roles from the
 * request's wording, the worker count and whether research notes were passed, and it writes each
 * slot's prompt while planning. Many prompts are compared as whole strings, so a change of
 * wording, punctuation or line breaks in the coordinator has to be repeated here. No notes and
 * empty notes are different inputs throughout.
 */
#include "services/jobs/DedeDaZezuzavCoordinator.h"

#include "services/jobs/TaskOrchestrator.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using DedeDaZezuzavCoordinator::Mission;
using DedeDaZezuzavCoordinator::planMission;
using DedeDaZezuzavCoordinator::shouldDeployArmy;
using DedeDaZezuzavCoordinator::Specialty;

// "Display name: title" per slot.
QStringList rolesOf(const Mission& mission)
{
    // Keeps the slot order, so comparing two lists also checks the position of each role, on which
    // the numbered prompts and ids depend.
    QStringList roles;
    for (const DedeDaZezuzavCoordinator::WorkerSlot& slot : mission.slots)
        roles.append(DedeDaZezuzavCoordinator::displayName(slot.specialty) + ": " + slot.title);
    return roles;
}

// Begins with its own blank line, so it is appended directly to a role prompt. The research prompt
// is expected without it.
const QString kCoordination
    = "\n\nCOORDINATION: Finish your slice only. Reply DONE with files touched. Do not redo other workers' roles.";

class DedeDaZezuzavCoordinatorTest : public ::testing::Test {
protected:
    TestHome home; // request understanding reads its settings
};

TEST_F(DedeDaZezuzavCoordinatorTest, WhichRequestsDeployAnArmy)
{
    struct Case {
        const char* prompt;
        int workers;
        bool deploys;
    };
    // The first two rows differ only in the worker count: an explicit wish for an army still needs
    // at least two workers. Wording is matched without regard to case, and naming a browser is not
    // enough by itself.
    const Case cases[] = {
        {"use an army of workers to build the shop", 1, false},
        {"use an army of workers to build the shop", 2, true},
        {"Split it over Multiple Workers", 3, true},
        {"write a poem about parallel workers", 4, false}, // creative writing never gets an army
        {"make a simple mac app for notes", 4, false},
        {"build a game engine", 4, true}, // ambitious
        {"deploy the site to my server", 4, true},
        {"refactor entire codebase", 4, true},
        {"create a browser for kids", 4, false}, // a direct scaffold is no army's work
        {"the browser tab looks odd", 4, false},
        {"what time is it", 4, false},
    };
    // The same prompt occurs with different counts, so a failure message needs both values to
    // identify the row.
    for (const Case& c : cases)
        EXPECT_EQ(shouldDeployArmy(c.prompt, c.workers), c.deploys) << c.prompt << " / " << c.workers;
}

TEST_F(DedeDaZezuzavCoordinatorTest, RolePlansForTwoToEightWorkers)
{
    // "build" lets the worker rules grant up to 8 workers; a todo app is no ambitious build.
    const QString request = "build a todo app";
    // These two roles open the plans for five, six and eight workers in the table below. With
    // four, only the documentation role is present, and with fewer, neither.
    const QStringList arch{"Architecture: Architecture & plan", "Documentation: Docs & README"};
    struct Case {
        int workers;
        QStringList roles;
    };
    // As workers are added, the single "Worker" role splits into Scaffold and Core, and later UI
    // and Services join. Eight is two planning roles, four implementation roles, files and tests.
    // A support role carries its position in the plan, so "Support 5" is the fifth slot, not the
    // fifth helper.
    const Case cases[] = {
        {2, {"Implementation: Scaffold", "Implementation: Core"}},
        {3, {"Implementation: Scaffold", "Implementation: Core", "Testing: Smoke & tests"}},
        {4, {"Documentation: Docs & README", "Implementation: Worker", "Testing: Smoke & tests",
             "Implementation: Support 4"}},
        {5, arch + QStringList{"Implementation: Worker", "Testing: Smoke & tests", "Implementation: Support 5"}},
        {6, arch + QStringList{"Implementation: Scaffold", "Implementation: Core", "File Ops: Files & structure",
                               "Testing: Smoke & tests"}},
        {8, arch + QStringList{"Implementation: Scaffold", "Implementation: Core", "Implementation: UI",
                               "Implementation: Services", "File Ops: Files & structure", "Testing: Smoke & tests"}},
    };
    for (const Case& c : cases) {
        const Mission mission = planMission(request, c.workers, std::nullopt);
        EXPECT_EQ(rolesOf(mission), c.roles) << c.workers;
        // A wrong size ends the whole test here, since the checks that follow would only repeat
        // the same failure.
        ASSERT_EQ(mission.slots.size(), c.workers);
        for (qsizetype i = 0; i < mission.slots.size(); ++i) {
            // Ids count from 1 while the list counts from 0: slots[0] is "army-1".
            EXPECT_EQ(mission.slots[i].id, "army-" + QString::number(i + 1));
            EXPECT_EQ(mission.slots[i].status, "queued");
        }
        EXPECT_EQ(mission.masterPrompt, request);
        EXPECT_EQ(mission.completedCount, 0);
        // One prompt per slot, so a caller can start exactly as many workers as the plan has
        // roles.
        EXPECT_EQ(DedeDaZezuzavCoordinator::workerPrompts(mission).size(), c.workers);
    }
}

TEST_F(DedeDaZezuzavCoordinatorTest, ResearchFirstForAnAmbitiousBuildUnlessNotesAreGiven)
{
    const QString request = "build a professional web browser";
    EXPECT_EQ(rolesOf(planMission(request, 8, std::nullopt)),
              (QStringList{"Research: Internet research", "Architecture: Architecture & plan",
                           "Documentation: Docs & README", "Implementation: Scaffold", "Implementation: Core",
                           "Implementation: UI", "File Ops: Files & structure", "Testing: Smoke & tests"}));

    const Mission withNotes = planMission(request, 8, QString("## Research Summary\nUse WebKit."));
    EXPECT_EQ(rolesOf(withNotes).count("Research: Internet research"), 0);
    // With notes supplied, the research slot is not needed and its place goes back to
    // implementation, which makes four.
    EXPECT_EQ(rolesOf(withNotes).filter("Implementation: ").size(), 4);
    EXPECT_EQ(withNotes.researchContext, QString("## Research Summary\nUse WebKit."));

    // An empty context stays one: no research slot, and no research block either.
    const Mission empty = planMission(request, 8, QString());
    // An optional without a value never equals a QString, so this checks that the context is
    // present and empty, not merely missing.
    EXPECT_EQ(empty.researchContext, QString());
    EXPECT_EQ(rolesOf(empty).count("Research: Internet research"), 0);
    EXPECT_FALSE(empty.slots[0].prompt.contains("SHARED RESEARCH"));
}

TEST_F(DedeDaZezuzavCoordinatorTest, AServerRequestHasNoFileLayoutAndEndsWithSupport)
{
    EXPECT_EQ(rolesOf(planMission("build a python server", 6, std::nullopt)),
              (QStringList{"Architecture: Architecture & plan", "Documentation: Docs & README",
                           "Implementation: Scaffold", "Implementation: API", "Testing: Smoke & tests",
                           "Implementation: Support 6"}));
}

TEST_F(DedeDaZezuzavCoordinatorTest, WorkerCountsOfAnEmptyRequest)
{
    // The count is clamped to the range 2 to 64, so zero and negative values also give two slots.
    // An empty request is planned like another and not refused.
    EXPECT_EQ(planMission("", 100, std::nullopt).slots.size(), 64);
    EXPECT_EQ(planMission("", 0, std::nullopt).slots.size(), 2);
    EXPECT_EQ(planMission("", -5, std::nullopt).slots.size(), 2);
}

TEST_F(DedeDaZezuzavCoordinatorTest, RolePromptsCarryTheResearchBlockCutAtFourAndAHalfThousand)
{
    // Each emoji takes two UTF-16 units in a QString, so the notes have a size() of 20000. The
    // expected cut keeps 4500 whole emoji, which is 9000 units: the limit counts characters, and
    // cutting by size() would keep only 2250.
    const QString notes = QStringLiteral("😀").repeated(10000);
    const QString block = "SHARED RESEARCH (from Army research worker — use this, do not duplicate web search):\n"
        + QStringLiteral("😀").repeated(4500) + "\n";
    const Mission mission = planMission("build a todo app", 6, notes);
    for (const DedeDaZezuzavCoordinator::WorkerSlot& slot : mission.slots) {
        // The block is followed by the reading order in implementation prompts and by the master
        // task in the others. Checking the next word fixes where the block ends.
        const QString next = slot.specialty == Specialty::implementation ? "MANDATORY" : "Master";
        // The heading, exactly 4500 emoji and a line break must follow each other, so a cut one
        // character earlier or later fails.
        EXPECT_TRUE(slot.prompt.contains(block + next)) << qPrintable(slot.title);
        EXPECT_FALSE(slot.prompt.contains(block + QStringLiteral("😀"))) << qPrintable(slot.title);
    }

    EXPECT_EQ(mission.slots[0].prompt,
              "ARMY OF WORKERS — SPECIALTY: ARCHITECTURE\n" + block
                  + "Master task: build a todo app\n\nYOUR JOB ONLY:"
                    "\n• Produce a step-by-step implementation plan (files, modules, dependencies)"
                    "\n• Choose stack based on research notes above"
                    "\n• List core components and how workers should split work"
                    "\n• write_file allowed for PLAN.md or ARCHITECTURE.md only — no feature code yet"
                    "\n• Reply DONE with plan summary"
                  + kCoordination);
    // Slot 2 is Scaffold, the first of the plan's two implementation roles. Its task is therefore
    // slice 0 of 2: slices are counted among the implementation roles, not among all six slots.
    // The slice follows the text above it with no separator added.
    EXPECT_EQ(mission.slots[2].prompt,
              "ARMY OF WORKERS — SPECIALTY: IMPLEMENTATION\n" + block
                  + "MANDATORY: Read Docs/ARCHITECTURE.md and Docs/files/*.md before writing code. Documentation "
                    "workers run first — implement exactly what they specify. Do not stay in docs-only mode; write "
                    "real Swift/files."
                  + TaskOrchestrator::parallelWorkerSlices("build a todo app", 2)[0] + kCoordination);
    // The heading uses the display name in capitals, not the raw case name, which is
    // "fileOperations".
    EXPECT_TRUE(mission.slots[4].prompt.startsWith("ARMY OF WORKERS — SPECIALTY: FILE OPS\n"));
    EXPECT_TRUE(mission.slots[5].prompt.contains(
        "\n• If SmokeTestProtocol fails with placeholder shell (\"AI will implement features\", \"placeholder "
        "bootstrap\"), use write_file to implement WKWebView browser from Docs/ARCHITECTURE.md and "
        "Docs/files/*.md\n"));
}

TEST_F(DedeDaZezuzavCoordinatorTest, TheResearchAndSupportPrompts)
{
    // 33 plain characters and 500 emoji make 533 characters, enough to pass the 400 that the
    // support prompt keeps.
    const QString request = "build a professional web browser " + QStringLiteral("😀").repeated(500);
    const Mission research = planMission(request, 8, std::nullopt);
    // The research prompt repeats the whole request uncut, and has a heading of its own.
    EXPECT_EQ(research.slots[0].prompt,
              "ARMY WORKER — RESEARCH SPECIALIST\nMaster task: " + request
                  + "\n\nYOUR JOB ONLY:\n• Use read_file/search if needed on existing project"
                    "\n• Summarize GitHub, Reddit, official docs, architecture trade-offs relevant to this task"
                    "\n• Output structured notes: stack options, pros/cons, recommended path"
                    "\n• Do NOT write application code — research and notes only"
                    "\n• Reply DONE with research summary (markdown bullets)");

    const Mission support = planMission(request, 4, std::nullopt);
    // Here the request is cut to 400 characters: the 33 of the opening words plus 367 emoji. As
    // with the notes, an emoji counts as one although it fills two UTF-16 units. No notes were
    // passed, so no research block appears.
    EXPECT_EQ(support.slots[3].prompt,
              "ARMY OF WORKERS — SPECIALTY: IMPLEMENTATION\nSupport worker — assist other slices for: "
                  + request.left(QString("build a professional web browser ").size())
                  + QStringLiteral("😀").repeated(400 - QString("build a professional web browser ").size())
                  + ". Use tools; avoid duplicate edits." + kCoordination);
}

TEST_F(DedeDaZezuzavCoordinatorTest, PlanSummary)
{
    // Not const, because the research context is changed below to get the other wording from the
    // same plan.
    Mission mission = planMission("build a todo app", 3, std::nullopt);
    const QString tail = "\nWorkers run in parallel (up to 2 AI slots); coordinator merges results.\n"
                         "All workers stand down and release GPU when the mission completes.";
    EXPECT_EQ(DedeDaZezuzavCoordinator::missionPlanSummary(mission),
              "Army of Workers — 3 specialized agents\nNo prior research block.\nRoles:\n"
              "• Implementation: Scaffold\n• Implementation: Core\n• Testing: Smoke & tests"
                  + tail);
    // Empty but present notes are enough to switch the line. The summary reads the field when it
    // is called, so a change made after planning shows up.
    mission.researchContext = QString();
    EXPECT_TRUE(DedeDaZezuzavCoordinator::missionPlanSummary(mission).contains(
        "specialized agents\nResearch notes injected into workers.\nRoles:\n"));
}

TEST_F(DedeDaZezuzavCoordinatorTest, SpecialtiesReadAndWriteTheirCaseNames)
{
    // Walks the list of all specialties, so a value added there is covered without touching the
    // test.
    for (const Specialty specialty : DedeDaZezuzavCoordinator::kAllSpecialties)
        EXPECT_EQ(DedeDaZezuzavCoordinator::specialtyFromRaw(toRaw(specialty)), specialty);
    EXPECT_EQ(toRaw(Specialty::fileOperations), "fileOperations");
    // Raw names are matched exactly, case included, and an unknown name gives no value instead of
    // a default specialty.
    EXPECT_EQ(DedeDaZezuzavCoordinator::specialtyFromRaw("FileOperations"), std::nullopt);
}

} // namespace
