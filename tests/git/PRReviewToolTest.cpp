/*
 * Runs the pull request review with a small shell script in place of gh, so no network or login is
 * needed. A test writes answer files beside the script and calls PRReviewTool, which finds the
 * script through PATH; the script prints the matching file and logs the call. The tests compare
 * the report and often the log too, so the arguments and their order count as much as the text.
 * The checklist is also tested alone, and the last test covers a machine without gh.
 */
#include "files/ProjectFolderFixture.h"
#include "tools/EnvironmentScope.h"

#include "services/git/PRReviewTool.h"

#include <QStandardPaths>

// A gh on PATH that writes each call's arguments (one "[arg]" each) and working folder to
// a log and answers from files beside it.
class PRReviewToolTest : public ProjectFolderFixture {
protected:
    void SetUp() override
    {
        ProjectFolderFixture::SetUp();
        bin = testHome.path("bin");
        // The arguments are matched as one line joined by spaces. An answer file that was not
        // written gives exit code 1, which is how a test plays a gh that finds nothing, and a call
        // not listed here gives 2. A log line reads folder|[pr][diff][--][9].
        put(bin + "/gh", R"SH(#!/bin/sh
here=$(dirname "$0")
{ printf '%s|' "$(pwd)"; for a in "$@"; do printf '[%s]' "$a"; done; echo; } >> "$here/calls.log"
answer() { if [ -f "$here/$1" ]; then cat "$here/$1"; else echo "no $1"; exit 1; fi; }
case "$*" in
  "pr view --json number -q .number") answer current ;;
  "pr view --json title,"*) answer overview ;;
  "pr diff "*) answer diff ;;
  "pr checks "*) answer checks ;;
  "pr view --json files "*) answer files ;;
  *) echo "unknown call"; exit 2 ;;
esac
)SH");
        ASSERT_TRUE(QFile::setPermissions(bin + "/gh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Held in an optional because the folder is known only once the base set-up has run.
        path.emplace("PATH", EnvironmentScope::pathWith(bin));
    }

    // The name must be one the script reads: current, overview, diff, checks or files.
    void answer(const QString& name, const QByteArray& text) { put(bin + "/" + name, text); }
    // The log ends in a newline, which would add an empty last entry and make the count one too
    // high if empty parts were kept.
    QStringList calls() const { return QString::fromUtf8(readFile(bin + "/calls.log")).split('\n', Qt::SkipEmptyParts); }

    QString bin;
    std::optional<EnvironmentScope> path;
};

TEST_F(PRReviewToolTest, ReferenceResolution)
{
    const QString url = QStringLiteral("https://github.com/owner/repo/pull/17");
    EXPECT_EQ(PRReviewTool::resolvePRRef("42", project), "42");
    EXPECT_EQ(PRReviewTool::resolvePRRef("  feature/login \n", project), "feature/login");
    EXPECT_EQ(PRReviewTool::resolvePRRef(url, project), "17");
    // Only an address ending in the number is shortened to it; with /files behind, it is passed on
    // unchanged.
    EXPECT_EQ(PRReviewTool::resolvePRRef(url + "/files", project), url + "/files");
    EXPECT_TRUE(calls().isEmpty()); // none of these needs gh

    // An empty reference asks for the current branch's pull request.
    EXPECT_EQ(PRReviewTool::resolvePRRef("", project), ""); // gh finds none
    // A printed 0 counts as no pull request, just like the failed call before it.
    answer("current", "0\n");
    EXPECT_EQ(PRReviewTool::resolvePRRef(" ", project), "");
    answer("current", "5\n");
    EXPECT_EQ(PRReviewTool::resolvePRRef("", project), "5");
    EXPECT_EQ(calls().last(), project + "|[pr][view][--json][number][-q][.number]");
}

TEST_F(PRReviewToolTest, BlankReferenceWithoutPullRequest)
{
    // The message quotes the reference as given, with both blanks, not the trimmed form.
    EXPECT_EQ(PRReviewTool::review("  ", project).text,
              QStringLiteral("Error: could not resolve PR '  ' — use number, URL, or branch name"));
}

TEST_F(PRReviewToolTest, FullReport)
{
    // The answers keep their own final newline in the report. That is why the overview is followed
    // by three newlines below: one from this text and two from the report.
    answer("overview", "{\"title\":\"Add login\"}\n");
    answer("diff", "+let token = \"x\" // TODO\n");
    answer("checks", "build\tpass\t1m\n");
    answer("files", "Sources/Login.swift\n");

    const QString report = PRReviewTool::review("https://github.com/o/r/pull/9", project).text;
    const QString expected = QStringLiteral(
        "# Pull request review (gh)\n\nPR: 9\n\n\n\n"
        "## Overview\n{\"title\":\"Add login\"}\n\n\n"
        "## Diff (truncated)\n```diff\n+let token = \"x\" // TODO\n\n```\n\n"
        "## CI Checks\nbuild\tpass\t1m\n\n\n"
        "## Changed files\nSources/Login.swift\n\n\n"
        "## Review checklist\n\n"
        "- ℹ️ Swift changes without obvious test updates\n"
        "- ⚠️ TODO/FIXME left in diff");
    EXPECT_EQ(report, expected);

    // The reference follows "--", so one that looks like an option stays a reference.
    const QStringList made = calls();
    // Stops here on a wrong count, since the lines below index up to 3. Resolving the address to 9
    // made no call of its own.
    ASSERT_EQ(made.size(), 4);
    EXPECT_EQ(made[0], project + "|[pr][view][--json][title,body,author,files,commits,state,url][--][9]");
    EXPECT_EQ(made[1], project + "|[pr][diff][--][9]");
    EXPECT_EQ(made[2], project + "|[pr][checks][--][9]");
    EXPECT_EQ(made[3], project + "|[pr][view][--json][files][-q][.files[].path][--][9]");
}

TEST_F(PRReviewToolTest, NoChecksDropsTheSectionAndTheDiffIsCut)
{
    answer("overview", "{}");
    // The 15 characters after the limit are the only ones that could raise a flag, so a checklist
    // given the full diff would show up.
    answer("diff", QByteArray(PRReviewTool::kDiffLimit, 'a') + "TODO fatalError");
    // The script exits with 0 here, so the wording alone has to drop the section.
    answer("checks", "no checks reported on the 'x' branch");
    answer("files", "README.md");

    const QString report = PRReviewTool::review("--repo=evil/x", project).text;
    EXPECT_FALSE(report.contains("## CI Checks"));
    EXPECT_TRUE(report.contains("## Diff (truncated)\n```diff\n" + QString(PRReviewTool::kDiffLimit, 'a') + "\n```"));
    EXPECT_FALSE(report.contains("TODO fatalError"));
    // The checklist saw only the cut diff.
    EXPECT_TRUE(report.endsWith("## Review checklist\n\n- ✅ No automatic red flags — manual review still required"));
    EXPECT_LT(report.indexOf("## Diff"), report.indexOf("## Changed files"));
    EXPECT_TRUE(calls().first().endsWith("[--][--repo=evil/x]"));
}

TEST(PRReviewToolChecklist, Flags)
{
    // Flags appear in a fixed order, as the third case shows with three at once. Password with a
    // capital P raises none, and in the last case a test function in the diff is enough to keep
    // the Swift note away, though no test file is listed.
    const struct {
        const char* diff;
        const char* files;
        const char* expected;
    } cases[] = {
        {"+// TODO later", "a.py", "- ⚠️ TODO/FIXME left in diff"},
        {"+let Password = 1", "a.py", "- ✅ No automatic red flags — manual review still required"},
        {"+api_key and fatalError()", "a.swift\nb.swift",
         "- ⚠️ Possible secret/credential in diff — verify before merge\n"
         "- ⚠️ Crash APIs added — confirm intentional\n"
         "- ℹ️ Swift changes without obvious test updates"},
        {"+func testLogin()", "a.swift", "- ✅ No automatic red flags — manual review still required"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PRReviewTool::checklist(c.diff, c.files), QString::fromUtf8(c.expected)) << c.diff;
}

TEST(PRReviewToolMissing, GhNotInstalled)
{
    // An installed gh would be found and asked for a real pull request.
    if (!QStandardPaths::findExecutable("gh").isEmpty())
        GTEST_SKIP() << "a real gh is installed on this machine";
    TestHome home;
    EXPECT_EQ(PRReviewTool::review("1", std::nullopt).text,
              "Error: `gh` CLI not installed. Install: sudo apt install gh && gh auth login\n"
              "Then retry review_pull_request with PR number or URL.");
}
