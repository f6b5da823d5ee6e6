/*
 * Tests that a repair does not run on a folder deleted after the repair was asked for. take()
 * hands out a ticket at the time of asking; runRepair weighs that ticket against the deletions
 * made through runDeletion and returns whether it ran its callback. A deletion also waits for a
 * repair under way, which the second test checks with threads. No folder is touched on disk: the
 * callbacks just set flags.
 */
#include "services/projects/ProjectRepairTickets.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString kProjects = QStringLiteral("/srv/work/Projects");

// A repair asked for before or after the deletion of a folder, and whether it still runs.
TEST(ProjectRepairTickets, ARepairAskedBeforeTheDeletionOfItsFolderOrOfOneAboveItDoesNothing)
{
    struct Row {
        const char* name;
        QString repaired;
        QString deleted;
        bool askedBeforeDeletion;
        bool runs;
    };
    const QString tone = kProjects + QStringLiteral("/ToneGenerator");
    // A deletion covers the folder and what lies below it, by whole path components:
    // /ToneGenerator/App is covered, /ToneGeneratorPro is not.
    const std::vector<Row> table{
        {"the folder itself, asked before", tone, tone, true, false},
        {"the folder itself, asked after", tone, tone, false, true},
        {"a folder inside the deleted one", tone + QStringLiteral("/App"), tone, true, false},
        {"the folder above the deleted one", tone, tone + QStringLiteral("/App"), true, true},
        {"a sibling that shares the name's start", tone + QStringLiteral("Pro"), tone, true, true},
        {"another project", kProjects + QStringLiteral("/Notes"), tone, true, true},
        {"the same folder written another way", tone + QStringLiteral("/"), tone, true, false},
    };
    for (const Row& row : table) {
        ProjectRepairTickets tickets;
        // The 0 is a filler; rows asked after the deletion take their real ticket below.
        ProjectRepairTickets::Ticket ticket = row.askedBeforeDeletion ? tickets.take() : 0;
        bool deleted = false;
        EXPECT_TRUE(tickets.runDeletion(row.deleted, [&] { deleted = true; })) << row.name;
        EXPECT_TRUE(deleted) << row.name;
        if (!row.askedBeforeDeletion)
            ticket = tickets.take();
        bool repaired = false;
        EXPECT_EQ(tickets.runRepair(ticket, row.repaired, [&] { repaired = true; }), row.runs) << row.name;
        EXPECT_EQ(repaired, row.runs) << row.name;
    }
}

// A deletion that comes while a repair writes waits for it, then runs; one that cannot wait
// that long runs nothing and says so.
TEST(ProjectRepairTickets, ADeletionWaitsForTheRunningRepairOrRunsNothing)
{
    ProjectRepairTickets tickets;
    const QString folder = kProjects + QStringLiteral("/ToneGenerator");
    std::promise<void> inside;
    std::promise<void> release;
    std::atomic<bool> repairing = false;
    std::thread repair([&] {
        tickets.runRepair(tickets.take(), folder, [&] {
            repairing = true;
            inside.set_value();
            release.get_future().wait();
            repairing = false;
        });
    });
    // From here the repair sits inside its callback until release is set, so the 20 ms wait has to
    // run out.
    inside.get_future().wait();

    bool ranTooEarly = false;
    EXPECT_FALSE(tickets.runDeletion(folder, [&] { ranTooEarly = true; }, 20ms));
    EXPECT_FALSE(ranTooEarly);

    // Empty until the deletion's callback runs, so the last check also fails if it never ran.
    std::optional<bool> repairStillRunning;
    std::thread deletion([&] { tickets.runDeletion(folder, [&] { repairStillRunning = repairing.load(); }); });
    release.set_value();
    repair.join();
    deletion.join();
    EXPECT_EQ(repairStillRunning, std::optional<bool>(false));
}

} // namespace
