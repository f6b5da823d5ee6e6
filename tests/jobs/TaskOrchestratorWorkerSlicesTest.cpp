#include "services/jobs/TaskOrchestrator.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using TaskOrchestrator::parallelWorkerSlices;
using TaskOrchestrator::workerPrompts;

QString roleOf(const QString& slice)
{
    return TaskOrchestrator::sliceField(slice, TaskOrchestrator::kSliceRoleLabel).value_or("<none>");
}

TEST(TaskOrchestratorWorkerSlices, ASliceIsItsRoleRowWithTheOtherWorkersFilesForbidden)
{
    const QStringList slices = parallelWorkerSlices("Build a todo app", 3);
    ASSERT_EQ(slices.size(), 3);
    EXPECT_EQ(slices[1], "WORKER 2 OF 3 — UNIQUE JOB (do not duplicate other workers).\n"
                         "Master project: Build a todo app\n\n"
                         "YOUR ROLE: Core\n"
                         "YOUR FILES ONLY: core logic files\n"
                         "YOUR TASK: Main implementation — unique files from W2.\n\n"
                         "FORBIDDEN: Do not edit Worker 1's folders + config; Worker 3's UI layer files. If a file "
                         "exists from another worker, read-only.\n"
                         "Do NOT call generate_image, generate_video, generate_3d, or SD WebUI — this is a coding "
                         "slice only.\n\n"
                         "Finish your slice in ≤6 tool steps, then reply DONE with files you created.");
}

TEST(TaskOrchestratorWorkerSlices, TheRequestsWordsChooseTheRoleTable)
{
    struct Case {
        const char* prompt;
        const char* secondRole; // Apple "Models", Python "API", general "Core"
    };
    const Case cases[] = {
        {"Fix the Xcode build", "Models"},
        {"a FastAPI server in Swift", "Models"}, // Apple wins over Python
        {"a milestone tracker", "Models"},       // "tone" inside a longer word
        {"voice recorder", "Models"},
        {"a Python scraper", "API"},
        {"set up a server", "API"},
        {"a todo web page", "Core"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roleOf(parallelWorkerSlices(c.prompt, 2)[1]), c.secondRole) << c.prompt;
}

TEST(TaskOrchestratorWorkerSlices, WorkerCountsOutsideTwoToSixtyFour)
{
    EXPECT_EQ(parallelWorkerSlices("just this", 1), QStringList{"just this"});
    EXPECT_EQ(parallelWorkerSlices("just this", 0), QStringList{"just this"});
    EXPECT_EQ(parallelWorkerSlices("just this", -3), QStringList{"just this"});
    const QStringList many = parallelWorkerSlices("huge", 100);
    ASSERT_EQ(many.size(), 64);
    EXPECT_TRUE(many.last().startsWith("WORKER 64 OF 64 — "));
}

TEST(TaskOrchestratorWorkerSlices, RowsWrapPastEightAndTheForbiddenListNamesFourWorkers)
{
    const QStringList slices = parallelWorkerSlices("Make an Xcode app", 10);
    ASSERT_EQ(slices.size(), 10);
    EXPECT_EQ(roleOf(slices[8]), "Scaffold");
    EXPECT_EQ(roleOf(slices[9]), "Models");
    EXPECT_TRUE(slices[0].contains("FORBIDDEN: Do not edit Worker 2's Sources/Models/**, Sources/Services/**; "
                                   "Worker 3's Sources/Views/**, ContentView.swift; Worker 4's Resources/**, "
                                   "Assets.xcassets; Worker 5's terminal build only. If a file"));
    // A later worker names the first four others, itself left out.
    EXPECT_TRUE(slices[2].contains("Do not edit Worker 1's project.yml, *.xcodeproj, folder tree only; Worker 2's "
                                   "Sources/Models/**, Sources/Services/**; Worker 4's Resources/**, Assets.xcassets; "
                                   "Worker 5's terminal build only. If"));
}

TEST(TaskOrchestratorWorkerSlices, SliceFieldIsTheRestOfTheLineUntrimmed)
{
    EXPECT_EQ(TaskOrchestrator::sliceField("a\nYOUR ROLE:  Build  \nb", TaskOrchestrator::kSliceRoleLabel),
              " Build  ");
    EXPECT_EQ(TaskOrchestrator::sliceField("YOUR ROLE: last", TaskOrchestrator::kSliceRoleLabel), "last");
    EXPECT_EQ(TaskOrchestrator::sliceField("no role here", TaskOrchestrator::kSliceRoleLabel), std::nullopt);
}

// The item ranges of every prompt, in order, as (first, last) pairs.
QList<QPair<qint64, qint64>> rangesOf(const QStringList& prompts)
{
    static const QRegularExpression range(QStringLiteral("handle items (\\d+)\u2013(\\d+) of "));
    QList<QPair<qint64, qint64>> ranges;
    for (const QString& prompt : prompts) {
        const QRegularExpressionMatch match = range.match(prompt);
        if (match.hasMatch())
            ranges.append({match.captured(1).toLongLong(), match.captured(2).toLongLong()});
    }
    return ranges;
}

TEST(TaskOrchestratorWorkerPrompts, ItemRangesCoverEveryItemOnceTheFirstWorkersTakingTheRemainder)
{
    struct Case {
        const char* prompt;
        int workers;
        QList<QPair<qint64, qint64>> ranges;
    };
    const Case cases[] = {
        {"summarise 12 pdfs", 5, {{1, 3}, {4, 6}, {7, 8}, {9, 10}, {11, 12}}},
        {"write 9 pages", 3, {{1, 3}, {4, 6}, {7, 9}}},
        {"convert 7 files", 1, {{1, 7}}},
        {"convert 7 files", 0, {{1, 7}}}, // no workers still makes one
    };
    for (const Case& c : cases)
        EXPECT_EQ(rangesOf(workerPrompts(c.prompt, c.workers)), c.ranges) << c.prompt << " / " << c.workers;

    // At most 64 workers share a larger batch.
    const QList<QPair<qint64, qint64>> wide = rangesOf(workerPrompts("tag 200 items", 100));
    ASSERT_EQ(wide.size(), 64);
    qint64 next = 1;
    for (qsizetype i = 0; i < wide.size(); ++i) {
        EXPECT_EQ(wide[i].first, next);
        EXPECT_EQ(wide[i].second - wide[i].first + 1, i < 8 ? 4 : 3) << i; // 200 = 64 × 3 + 8
        next = wide[i].second + 1;
    }
    EXPECT_EQ(next, 201);
}

TEST(TaskOrchestratorWorkerPrompts, TheBatchIsCountedLowerCasedAndTheRequestQuotedAsTyped)
{
    const QStringList prompts = workerPrompts("Extract 12 PDF pages", 4);
    ASSERT_EQ(prompts.size(), 4);
    EXPECT_EQ(prompts[0],
              "Worker 1/4: Extract 12 PDF pages — handle items 1\u20133 of 12. Use tools; report files created.");
    EXPECT_EQ(prompts[3],
              "Worker 4/4: Extract 12 PDF pages — handle items 10\u201312 of 12. Use tools; report files created.");

    // No more items than workers, or no batch at all: the parallel slices.
    EXPECT_EQ(workerPrompts("make 5 files", 8), parallelWorkerSlices("make 5 files", 8));
    EXPECT_EQ(workerPrompts("make 8 files", 8), parallelWorkerSlices("make 8 files", 8));
    EXPECT_EQ(workerPrompts("a todo app", 3), parallelWorkerSlices("a todo app", 3));
}

} // namespace
