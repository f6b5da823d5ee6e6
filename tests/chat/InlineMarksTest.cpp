/*
 * Checks the splitting of a line into plain, bold, italic and code runs. A table pairs each text
 * with its exact runs, where marks that do not form a span stay in the surrounding plain text. A
 * second test feeds one very long line of unclosed marks, where the cost of searching for closers
 * would show.
 */
#include "services/chat/InlineMarks.h"

#include <gtest/gtest.h>

namespace {

using InlineMarks::Run;
using InlineMarks::Style;

struct MarksCase {
    const char* name;
    QString text;
    QList<Run> expected;
};

// The four helpers decode UTF-8 explicitly because the expected texts contain emoji, dashes and
// ellipses.
Run plain(const char* text)
{
    return {Style::plain, QString::fromUtf8(text)};
}
Run bold(const char* text)
{
    return {Style::bold, QString::fromUtf8(text)};
}
Run italic(const char* text)
{
    return {Style::italic, QString::fromUtf8(text)};
}
Run code(const char* text)
{
    return {Style::code, QString::fromUtf8(text)};
}

// The texts DUZIVE writes itself, and the near misses that must stay as typed.
TEST(InlineMarks, ReadsEmphasisAndCodeAndLeavesEverythingElseAsTyped)
{
    // Neighbouring plain text must come back as one run, since the lists are compared run by run.
    // In "**a **b**" the second mark follows a space and cannot close; it opens instead, giving
    // plain "**a " and bold "b".
    const QList<MarksCase> cases{
        {"a created project", QStringLiteral("📁 **Created HelloNotes** and switched chat + workspace here."),
         {plain("📁 "), bold("Created HelloNotes"), plain(" and switched chat + workspace here.")}},
        {"bold then code", QStringLiteral("🔐 **Saved to project vault** — `SSH deploy`"),
         {plain("🔐 "), bold("Saved to project vault"), plain(" — "), code("SSH deploy")}},
        {"two spans", QStringLiteral("**6 workers spawned** — each has a **different job**"),
         {bold("6 workers spawned"), plain(" — each has a "), bold("different job")}},
        {"italic both ways", QStringLiteral("_Executing…_ and *now*"),
         {italic("Executing…"), plain(" and "), italic("now")}},
        {"marks inside code are code", QStringLiteral("run `a **b** c`"), {plain("run "), code("a **b** c")}},
        {"snake_case stays", QStringLiteral("open my_file_name.txt"), {plain("open my_file_name.txt")}},
        {"globs and arithmetic stay", QStringLiteral("keep *.pub and 2 * 3 * 4"),
         {plain("keep *.pub and 2 * 3 * 4")}},
        {"an unclosed mark stays", QStringLiteral("**half open and `tick"), {plain("**half open and `tick")}},
        {"a span never crosses a line", QStringLiteral("**one\ntwo**"), {plain("**one\ntwo**")}},
        {"a closer after a space is no closer", QStringLiteral("**a **b**"), {plain("**a "), bold("b")}},
        {"empty spans stay", QStringLiteral("**** and ``"), {plain("**** and ``")}},
        {"a rule of stars stays", QStringLiteral("*** ---"), {plain("*** ---")}},
        {"lines keep their breaks", QStringLiteral("**A**\n\n- b"), {bold("A"), plain("\n\n- b")}},
        {"links and HTML are text", QStringLiteral("[x](file:///etc/passwd) <b>y</b> ![i](/tmp/a.png)"),
         {plain("[x](file:///etc/passwd) <b>y</b> ![i](/tmp/a.png)")}},
        {"empty", QString(), {}},
    };
    for (const MarksCase& c : cases)
        EXPECT_EQ(InlineMarks::runs(c.text), c.expected) << c.name;
}

// Many openers that never close cost one look each: the result is the text itself.
TEST(InlineMarks, UnclosedOpenersOnALongLineStayText)
{
    // The line has 200,001 characters. Every later mark follows a space, so none can close a span,
    // and the first backtick has no partner. Searching the rest of the line again for each opener
    // would make the time grow with the square of the length.
    const QString line = QStringLiteral("`") + QStringLiteral("**a _c *d ").repeated(20000);
    const QList<InlineMarks::Run> runs = InlineMarks::runs(line);
    // One run means that all the failed marks were merged back into the text; it also guards
    // first() below.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().text, line);
}

} // namespace
