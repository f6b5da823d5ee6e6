/*
 * Runs a table of request texts through three keyword checks of ProjectScaffolder and compares
 * each answer with the flag written in the text's row.
 */
#include "services/generation/ProjectScaffolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectScaffolderKeywords, SecurityAndMultiFeatureRequests)
{
    struct Case {
        const char* text;
        bool security;
        bool multiFeature;
        bool browserCombo;
    };
    // Some rows are near misses of another: "a security app" counts as a security request while
    // "security review of the code" does not, so the word alone is not enough. Each flag is
    // checked on its own, and only the browser with an antivirus tab sets all three.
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
        EXPECT_EQ(ProjectScaffolder::looksLikeSecurityAntivirusKeyword(text), c.security);
        EXPECT_EQ(ProjectScaffolder::looksLikeMultiFeatureBuildRequest(text), c.multiFeature);
        EXPECT_EQ(ProjectScaffolder::looksLikeBrowserSecurityCalculatorCombo(text), c.browserCombo);
    }
}

} // namespace
