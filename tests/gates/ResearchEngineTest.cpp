/*
 * Checks a table of request texts against the yes-or-no answer of the ambitious-build test.
 */
#include "services/gates/ResearchEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(ResearchEngine, AmbitiousBuildRequests)
{
    struct Case {
        const char* text;
        bool ambitious;
    };
    // The false rows are near misses: "a browser extension idea" shares its noun with "build a
    // browser", and "the engine is slow" names an engine without asking for one.
    const Case cases[] = {
        {"a production ready notes app", true},
        {"make an ide for lua", true},
        {"watch a video guide", false}, // "ide " keeps its blank
        {"an online code editor", true},
        {"build a browser", true},
        {"a browser extension idea", false},
        {"a guitar tuner", true},
        {"create a physics engine", true},
        {"the engine is slow", false},
        {"a plain timer", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResearchEngine::looksLikeAmbitiousBuildRequest(QString::fromUtf8(c.text)), c.ambitious) << c.text;
}

} // namespace
