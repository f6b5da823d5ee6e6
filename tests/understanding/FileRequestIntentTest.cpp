/*
 * Puts each text to the copy, move and rename predicates, which are asked separately and know
 * nothing of each other's answers.
 */
#include "services/understanding/FileRequestIntent.h"

#include <gtest/gtest.h>

using namespace FileRequestIntent;

TEST(FileRequestIntent, IntentTable)
{
    // A verb alone is not enough: "rename it to final" matches nothing, while "rename the file to
    // final.txt" does.
    const struct {
        const char* text;
        bool copy, move, rename;
    } cases[] = {
        {"copy the report to the backup folder", true, false, false},
        {"copy that", false, false, false},
        {"please relocate the assets folder", false, true, false},
        {"move notes.txt to archive", false, true, false},
        {"rename it to final", false, false, false},
        {"rename the file to final.txt", false, false, true},
        {"Copy the file", false, false, false}, // case-sensitive: callers lower-case first
        {"copy the file", true, false, false},
    };
    for (const auto& c : cases) {
        // All three are checked per row, so a copy phrase that also matched move would fail.
        EXPECT_EQ(looksLikeCopyIntent(c.text), c.copy) << c.text;
        EXPECT_EQ(looksLikeMoveIntent(c.text), c.move) << c.text;
        EXPECT_EQ(looksLikeRenameIntent(c.text), c.rename) << c.text;
    }
}
