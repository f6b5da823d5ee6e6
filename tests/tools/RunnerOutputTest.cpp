/*
 * Checks that RunnerOutput::commandText drops an answer that is exactly "(no output)" and a
 * closing "[exit N]" with the newline before it, and leaves lookalikes and the command's own last
 * newline alone.
 */
#include "services/tools/RunnerOutput.h"

#include <gtest/gtest.h>

TEST(RunnerOutputTest, MarkersAreDropped)
{
    const struct {
        const char* answer;
        const char* text;
    } cases[] = {
        {"(no output)", ""},
        {"fatal: not a git repository\n[exit 128]", "fatal: not a git repository"},
        {"\n[exit 1]", ""},
        {"line\n", "line\n"},
        {"[exit 2] is what it printed\nmore", "[exit 2] is what it printed\nmore"},
        {" (no output) ", " (no output) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunnerOutput::commandText(c.answer), c.text) << c.answer;
}
