/*
 * Feeds short English requests to the BuildRequestKeywords predicates and compares the answers
 * with tables. Rows are independent of each other, and many come in pairs where a small change of
 * wording turns the answer.
 */
#include "services/foundation/BuildRequestKeywords.h"

#include <gtest/gtest.h>

namespace {

TEST(BuildRequestKeywords, SecurityAndMultiFeatureRequests)
{
    struct Case {
        const char* text;
        bool security;
        bool multiFeature;
        // True in just one row, the one naming both a browser and an antivirus, which also
        // satisfies the other two predicates.
        bool browserCombo;
    };
    // Each row states the answer of all three predicates, so a keyword added for one cannot
    // quietly change another. "security" alone decides nothing: "a security app" is true,
    // "security review of the code" is not.
    const Case cases[] = {
        {"build an antivirus", true, false, false},
        {"a virus protection tool", true, false, false},
        {"a security app", true, false, false},
        {"security review of the code", false, false, false},
        {"a browser with an antivirus tab", true, true, true},
        {"calculator with a recorder", false, true, false},
        {"a calendar and a recorder", false, false, false}, // " cal " needs its blanks
        {"route traffic over tor and torrent files", false, true, false},
        {"a chat app with a microphone", false, true, false},
        {"chat about microphones", false, false, false}, // chat counts only with "app"
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BuildRequestKeywords::looksLikeSecurityAntivirusKeyword(text), c.security);
        EXPECT_EQ(BuildRequestKeywords::looksLikeMultiFeatureBuildRequest(text), c.multiFeature);
        EXPECT_EQ(BuildRequestKeywords::looksLikeBrowserSecurityCalculatorCombo(text), c.browserCombo);
    }
}

TEST(BuildRequestKeywords, AmbitiousBuildRequests)
{
    struct Case {
        const char* text;
        bool ambitious;
    };
    // A strong noun is not enough: "create a physics engine" counts but "the engine is slow" does
    // not, and "build a browser" counts while "a browser extension idea" does not.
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
        EXPECT_EQ(BuildRequestKeywords::looksLikeAmbitiousBuildRequest(QString::fromUtf8(c.text)), c.ambitious) << c.text;
}

} // namespace
