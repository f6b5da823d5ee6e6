/*
 * Checks how the words in an image's analysis become an InferredTask, and how that task is then
 * put into words. The first tests go through inferTask() with a canned vision answer and look at
 * the issue type, project, flags and suggested folder it derives. The later ones fill an
 * InferredTask by hand and need neither server nor files. They fix the exact wording of the
 * prompt, the plan and the context block, along with the length limits on each.
 */
#include "services/chat/ChatAttachmentContext.h"

#include "ChatAttachmentFixture.h"
#include "platform/PathText.h"
#include "services/projects/ProjectDiscovery.h"

#include <QUuid>

namespace attachment_inference_test {

using namespace ChatAttachmentContext;
using Issue = InferredTask::IssueType;

class ChatAttachmentInferenceTest : public ChatAttachmentFixture {
protected:
    // The file holds a single placeholder byte: it has to exist to be analysed, but what it
    // "shows" is decided by visionAnswers().
    ChatAttachment image(const QString& name) { return {QUuid::createUuid(), QUrl::fromLocalFile(file("shots/" + name)), false}; }
};

TEST_F(ChatAttachmentInferenceTest, KeywordsOfTheSummaryDecideTheTask)
{
    // Several rows settle which keyword wins. "CPU at 100% then SIGTERM" names two problems and is
    // reported as cpuSpin, while SIGTERM alone gives sigterm. "ToneGenerator" as one word asks for
    // a code fix, whereas "tone generator" only names the project. The two cat rows have the same
    // summary and differ only in the file name, and "Screenshot" in that name is enough to yield
    // xcodeDebug and both flags.
    const struct {
        const char* summary;
        const char* fileName;
        std::optional<Issue> issue;
        std::optional<QString> project;
        bool debugger;
        bool codeFix;
    } cases[] = {
        {"Xcode: error: cannot find 'x' in scope", "a.png", Issue::compileError, {}, true, true},
        {"CPU at 100% then SIGTERM", "a.png", Issue::cpuSpin, {}, false, true},
        {"Process got sigterm", "a.png", Issue::sigterm, {}, false, true},
        {"HALC_ProxyIOContext overload", "a.png", Issue::audioOverload, {}, false, true},
        {"SwiftUI Fatal error in body", "a.png", Issue::swiftUICrash, {}, false, true},
        {"The step paused: took too long", "a.png", Issue::generalCodeFix, {}, true, true},
        {"A SwiftUI list of songs", "a.png", Issue::generalCodeFix, {}, false, true},
        {"The ToneGenerator window", "a.png", Issue::generalCodeFix, "ToneGenerator", false, true},
        {"A tone generator dial", "a.png", {}, "ToneGenerator", false, false},
        {"A guitar on a stand", "a.png", {}, "GuitarTuner", false, false},
        {"DUZIVE chat window", "a.png", Issue::xcodeDebug, "VirovedAruzaz", true, true},
        {"A cat on a sofa", "photo.jpg", {}, {}, false, false},
        {"A cat on a sofa", "Screenshot 2026-01-01.png", Issue::xcodeDebug, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        // The reply must be replaced before inferTask() runs, otherwise the row would be judged by
        // the previous summary.
        visionAnswers(QString::fromUtf8(c.summary));
        // The prompt is the same in every row and does not ask for a code fix by itself: the first
        // cat row keeps that flag false.
        const auto task = inferTask("fix it", {image(c.fileName)});
        ASSERT_TRUE(task);
        EXPECT_EQ(task->issueType, c.issue);
        EXPECT_EQ(task->projectName, c.project);
        EXPECT_EQ(task->isDebuggerScreenshot, c.debugger);
        EXPECT_EQ(task->requiresCodeFix, c.codeFix);
        // The analysis names the file before its answer.
        EXPECT_EQ(task->visionSummaries,
                  QStringList{"(" + QString::fromUtf8(c.fileName) + ")\n\n" + QString::fromUtf8(c.summary)});
    }
}

TEST_F(ChatAttachmentInferenceTest, OnlyImagesAreAnalysed)
{
    // Both names contain "screenshot", yet neither item is an image, so there is no task and no
    // request is sent.
    const ChatAttachment folderItem{QUuid::createUuid(), QUrl::fromLocalFile(folder("screenshots")), true};
    const ChatAttachment textItem{QUuid::createUuid(), QUrl::fromLocalFile(file("screenshot.txt")), false};
    EXPECT_FALSE(inferTask("look", {folderItem, textItem}));
    EXPECT_TRUE(server.requests().isEmpty());

    // Each image is asked about with its number, after the instruction and the prompt.
    visionAnswers("plain");
    // A prompt of blanks counts as empty, which brings in the photo-only note checked below.
    const auto task = inferTask("  ", {textItem, image("one.png"), image("two.jpg")});
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->isDebuggerScreenshot); // the text file's name counts
    const QStringList questions = questionsAsked();
    // Two questions for three attachments: the text file is not sent.
    ASSERT_EQ(questions.size(), 2);
    // The instruction and the photo-only note fill the 500 characters passed on.
    EXPECT_TRUE(questions[0].startsWith("User task: You are DUZIVE's vision — read this image like a human pair of "
                                        "eyes.\n1) OCR every visible word"));
    EXPECT_TRUE(questions[1].contains("User message: (photo only — describe and infer task from image)\nImage 2 of 2: t"))
        << questions[1].toStdString();
}

TEST_F(ChatAttachmentInferenceTest, SuggestedRootComesFromTheProjectSearchThenTheProjectsFolder)
{
    // Taken before a layout is saved. The same folder is passed to save() further down, so the
    // plain folder created in between stays a candidate.
    const QString projects = DuziveInstallLayout::projectsRoot();
    visionAnswers("ToneGenerator preview");
    // The project is recognised from the summary, but nothing on the disk matches it yet, so no
    // folder is suggested.
    EXPECT_EQ(inferTask("", {image("a.png")})->suggestedRoot, std::nullopt);

    // A plain folder of that name in the projects folder.
    ASSERT_TRUE(QDir().mkpath(projects + "/ToneGenerator"));
    // The name alone is enough at this stage; the folder is empty.
    EXPECT_EQ(inferTask("", {image("a.png")})->suggestedRoot, projects + "/ToneGenerator");

    // A real project found by the search wins (the search needs an installed studio and
    // discovery switched on).
    ProjectDiscovery::discoveryPaused.set(false);
    ASSERT_TRUE(QDir().mkpath(testHome.path("DUZIVE.app")));
    ASSERT_TRUE(DuziveInstallLayout::save({PathText::parent(projects), testHome.path("DUZIVE.app"), projects,
                                           testHome.path("Data"), "1.0", 0}));
    // Now two folders fit: the plain one directly below the projects folder and this one, a level
    // deeper, with a project.yml. The deeper one is expected, which shows that the search is
    // consulted first.
    ASSERT_TRUE(writeTestFile(projects + "/Audio/ToneGenerator/project.yml", "name: ToneGenerator\n"));
    const auto task = inferTask("", {image("a.png")});
    EXPECT_EQ(task->suggestedRoot, projects + "/Audio/ToneGenerator");
    // Five steps, because the task has both an issue type and a known folder; the folder is
    // written into the reading step.
    EXPECT_EQ(task->planSteps(), (QStringList{"Analyze screenshot(s) — OCR + detect app/errors",
                                              "Apply code fix for error in screenshot",
                                              "Read relevant Swift sources in " + projects + "/Audio/ToneGenerator",
                                              "Edit source files to fix the issue",
                                              "Run xcodebuild and report build result"}));

    // The program's own source, named by the environment.
    const QByteArray saved = qgetenv("DUZIVE_SOURCE_ROOT");
    // Remembered separately because qgetenv() returns an empty array both for an unset variable
    // and for one set to nothing.
    const bool wasSet = qEnvironmentVariableIsSet("DUZIVE_SOURCE_ROOT");
    const QString source = folder("src-tree");
    qputenv("DUZIVE_SOURCE_ROOT", source.toUtf8());
    visionAnswers("vodozev settings");
    const auto own = inferTask("", {image("a.png")});
    // Restored before the checks, since the environment belongs to the whole process and later
    // tests would see the changed value.
    wasSet ? qputenv("DUZIVE_SOURCE_ROOT", saved) : qunsetenv("DUZIVE_SOURCE_ROOT");
    EXPECT_EQ(own->projectName, "VirovedAruzaz");
    EXPECT_EQ(own->suggestedRoot, source);
}

TEST(InferredTaskTest, SuggestedPromptKeepsALongEnoughFallback)
{
    // The table below holds references to these two tasks, so they must outlive it and be filled
    // in before the loop.
    InferredTask bare;
    const QString composedBare =
        "Fix the issue shown in the attached screenshot(s). Edit the source files, run xcodebuild, and report results.";
    InferredTask full;
    full.projectName = "ToneGenerator";
    full.issueType = Issue::sigterm;
    full.suggestedRoot = "/p/ToneGenerator";

    // The user's own words are kept from 20 characters upwards, counted after trimming. The first
    // fallback has exactly 20 and is returned unchanged, the second has 19 and is replaced, and 40
    // blanks count as none. The composed text adds project, issue and folder only where the task
    // has them.
    const struct {
        const InferredTask& task;
        QString fallback;
        QString expected;
    } cases[] = {
        {bare, "twenty characters!!!", "twenty characters!!!"},
        {bare, "nineteen characters", composedBare},
        {bare, QString(40, ' '), composedBare},
        {full, "fix",
         "Fix the issue shown in the attached screenshot(s). Project: ToneGenerator. Process received SIGTERM — fix "
         "crash/hang in the app. Project folder: /p/ToneGenerator Edit the source files, run xcodebuild, and report "
         "results."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fallback.toStdString());
        EXPECT_EQ(c.task.suggestedPrompt(c.fallback), c.expected);
    }
}

TEST(InferredTaskTest, PlanAndBlockOfAPlainPhoto)
{
    InferredTask photo;
    photo.visionSummaries = {"A cat on a sofa"};
    // A summary without a code fix ends the plan with an answer in place of the editing steps.
    EXPECT_EQ(photo.planSteps(),
              (QStringList{"Analyze screenshot(s) — OCR + detect app/errors", "Answer based on screenshot analysis"}));
    EXPECT_EQ(photo.contextBlock(),
              "Vision-first task inference (analyzed before routing):\n• Screenshot 1 analysis:\n  A cat on a sofa");

    InferredTask nothing;
    // With nothing inferred even the heading is left out, so the block adds no text.
    EXPECT_EQ(nothing.contextBlock(), "");
    EXPECT_TRUE(nothing.planSteps().isEmpty());

    InferredTask fix;
    // No issue type is set, so the plan lacks the "Apply code fix" step and the block has no issue
    // line; no folder is known, so the reading step says "detected project".
    fix.requiresCodeFix = true;
    fix.visionSummaries = {QString(3000, 's'), "second"};
    EXPECT_EQ(fix.planSteps(), (QStringList{"Analyze screenshot(s) — OCR + detect app/errors",
                                            "Read relevant Swift sources in detected project",
                                            "Edit source files to fix the issue",
                                            "Run xcodebuild and report build result"}));
    // The limit applies to each summary on its own: the first is cut from 3000 to 2500 characters
    // and the second still follows in full. Numbering starts at 1.
    EXPECT_EQ(fix.contextBlock(),
              "Vision-first task inference (analyzed before routing):\n"
              "• ACTION: Fix Swift/code in the project — edit files, rebuild with xcodebuild. Do NOT use "
              "browser_fix_suggest.\n"
              "• Screenshot 1 analysis:\n  " + QString(2500, 's') + "\n• Screenshot 2 analysis:\n  second");
}

TEST(InferredTaskTest, IssueTypesRoundTripTheirRawValues)
{
    // The types are listed by hand, so a new one is covered only once it is added here.
    for (Issue type : {Issue::cpuSpin, Issue::sigterm, Issue::audioOverload, Issue::compileError, Issue::xcodeDebug,
                       Issue::swiftUICrash, Issue::generalCodeFix})
        EXPECT_EQ(InferredTask::fromRaw(InferredTask::toRaw(type)), type);
    // The raw value is not the enumerator's name, and reading it back is case-sensitive:
    // "Code_Fix" gives no value.
    EXPECT_EQ(InferredTask::toRaw(Issue::generalCodeFix), "code_fix");
    EXPECT_FALSE(InferredTask::fromRaw("Code_Fix"));
}

} // namespace attachment_inference_test
