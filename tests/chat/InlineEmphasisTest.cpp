/*
 * Table-driven checks of how text is cut into plain and bold runs at double asterisks. Each case
 * gives a text and the exact runs expected, so marks that do not form a pair must reappear
 * unchanged inside a plain run.
 */
#include "services/chat/InlineEmphasis.h"

#include <gtest/gtest.h>

namespace {

using Run = InlineEmphasis::Run;

Run plain(const QString& text)
{
    return Run{text, false};
}

Run bold(const QString& text)
{
    return Run{text, true};
}

struct Case {
    const char* name;
    QString text;
    QList<Run> runs;
};

// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failures then show the case name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class InlineEmphasisRuns : public testing::TestWithParam<Case> {};

TEST_P(InlineEmphasisRuns, CutsTheTextIntoPlainAndBoldRuns)
{
    const Case& c = GetParam();
    EXPECT_EQ(InlineEmphasis::runs(c.text), c.runs) << c.text.toStdString();
}

// A mark followed by a space cannot open. In "a ** b **c**" the first mark therefore stays text,
// and the second opens the bold "c".
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineEmphasisRuns,
    testing::Values(
        Case{"empty", "", {}},
        Case{"no marks", "plain words", {plain("plain words")}},
        Case{"the worker launch answer",
             "✅ **6 workers spawned** — each has a **different job** (scaffold).\n4 run at once.",
             {plain("✅ "), bold("6 workers spawned"), plain(" — each has a "), bold("different job"),
              plain(" (scaffold).\n4 run at once.")}},
        Case{"bold at both ends", "**a** and **b**", {bold("a"), plain(" and "), bold("b")}},
        Case{"an unpaired mark stays", "**open only", {plain("**open only")}},
        Case{"a pair never spans lines", "**one\ntwo**", {plain("**one\ntwo**")}},
        Case{"spaces inside the marks stay typed", "** BUILD SUCCEEDED **", {plain("** BUILD SUCCEEDED **")}},
        Case{"arithmetic stays typed", "2 ** 8 is 256", {plain("2 ** 8 is 256")}},
        Case{"an empty pair stays typed", "****", {plain("****")}},
        Case{"a failed opener lets its closer open", "a ** b **c**", {plain("a ** b "), bold("c")}},
        Case{"single asterisks stay typed", "*glob* and **x*y**", {plain("*glob* and **x*y**")}}));

} // namespace
