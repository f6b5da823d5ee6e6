#include "services/chat/ChatFailureNotice.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/tools/ToolResult.h"

#include <gtest/gtest.h>

namespace {

// A row that shows a tool's result takes its kind from the result: a failure stays in the
// chat as one, whatever its words, and only the notices a chat drops on reopening (a calm
// slow-model line, a quiet "Error:") are dropped.
TEST(ChatMessageFactoryTest, AToolResultsRowKeepsWhatFailedAndDropsOnlyNotices)
{
    struct Case {
        const char* label;
        ToolResult result;
        ChatFailureKind kind;
    };
    const Case cases[] = {
        {"success, even quoting an error", ToolResult::success("❌ the log said: build failed"), ChatFailureKind::none},
        {"refused", ToolResult::refusedBy(ToolRefusal::safetyGate, "Blocked by the safety gate"),
         ChatFailureKind::failed},
        // "not found" reads as a recoverable failure, which a reopened chat would drop.
        {"failed, in words the notice rule calls recoverable", ToolResult::failure("Could not run: Notes.app not found"),
         ChatFailureKind::failed},
        {"failed with a failure mark", ToolResult::failure("❌ Could not run — no `.xcodeproj` found to launch."),
         ChatFailureKind::failed},
        {"a quiet error line", ToolResult::failure("Error: restart the app"), ChatFailureKind::quiet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ChatMessageFactory::failureOf(c.result), c.kind);
    }
    EXPECT_FALSE(ChatFailureNotice::isDroppedOnReopen(
        ChatMessageFactory::failureOf(ToolResult::failure("Could not run: Notes.app not found"))));
}

} // namespace
