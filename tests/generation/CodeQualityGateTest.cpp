/*
 * Exercises the comment audit, the folder walk beneath it and the per-kind project tests on small
 * trees written into a test home. The source() helper makes a file with known counts and finding()
 * spells the report line those counts should give, so most expectations are exact strings. The
 * walk is tested both directly and through the audit, and the audit reappears as the closing part
 * of each test report.
 */
#include "support/TestHome.h"

#include "services/generation/CodeQualityGate.h"

#include <QDir>

namespace {

// A source text with `functions` function lines and `comments` comment lines, long enough
// to be audited.
QByteArray source(int functions, int comments, const char* functionWord = "func ")
{
    // The padding line alone is 15 + 70 + 2 = 87 bytes, while the 80-byte file in the thresholds
    // test is expected to be passed over as short. It holds no function word or comment marker, so
    // it leaves both counts alone.
    QByteArray text = "let padding = \"" + QByteArray(70, 'x') + "\"\n";
    for (int i = 0; i < functions; ++i)
        text += QByteArray(functionWord) + "f" + QByteArray::number(i) + "() {}\n";
    // Alternates the two line-comment markers, both indented, so the expected counts hold only if
    // leading blanks are ignored and both markers are recognised whatever the file's language.
    for (int i = 0; i < comments; ++i)
        text += (i % 2 ? "   # note\n" : "  // note\n");
    return text;
}

// Takes the comment count before the function count, the reverse of source(); swapping them still
// compiles.
QString finding(const QString& name, int comments, int functions)
{
    return QStringLiteral("  ⚠ ") + name + QStringLiteral(" — add agent-readable comments (") + QString::number(comments)
        + QStringLiteral(" comment lines, ") + QString::number(functions) + QStringLiteral(" functions)");
}

const QString kAuditOk = QStringLiteral("✅ Comment audit: looks OK (functions have comments)");
// Ends with its own line break, so a single finding is appended directly and the whole report has
// no trailing break.
const QString kAuditHeader = QStringLiteral("COMMENT AUDIT — improve before marking done:\n");

class CodeQualityGateTest : public TestHomeFixture {
protected:
    QString folder(const QString& name) const { return testHome.path(name); }
    QString auditOf(const QString& name, const QByteArray& text)
    {
        // Each call gets a new folder (audit-1, audit-2 and so on), because the audit covers a
        // whole folder and an earlier file would show up in later reports.
        const QString dir = folder(QStringLiteral("audit-") + QString::number(++m_count));
        EXPECT_TRUE(writeTestFile(dir + QLatin1Char('/') + name, text));
        return CodeQualityGate::auditComments(dir);
    }

private:
    int m_count = 0;
};

TEST_F(CodeQualityGateTest, FindingsFollowTheCommentThresholds)
{
    struct Case {
        int functions;
        int comments;
        bool finding;
    };
    // The rows with two or more functions fit a minimum of two comments, or a third of the
    // function count rounded down when that is larger: 8 functions pass with 2, while 12 are
    // flagged with 3 and pass with 4. The rows with no function or one are not flagged even
    // without a comment.
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{2, 1, true}, Case{3, 1, true}, Case{3, 2, false},
                          Case{5, 1, true}, Case{6, 1, true}, Case{6, 2, false}, Case{8, 1, true}, Case{8, 2, false},
                          Case{12, 3, true}, Case{12, 4, false}}) {
        SCOPED_TRACE(testing::Message() << c.functions << " functions, " << c.comments << " comments");
        EXPECT_EQ(auditOf(QStringLiteral("View.swift"), source(c.functions, c.comments)),
                  c.finding ? kAuditHeader + finding(QStringLiteral("View.swift"), c.comments, c.functions) : kAuditOk);
    }
    // Python and JavaScript function words count too; a block comment counts wherever it stands.
    EXPECT_EQ(auditOf(QStringLiteral("main.py"), source(3, 0, "def ")),
              kAuditHeader + finding(QStringLiteral("main.py"), 0, 3));
    // Both block comments follow code on their line; counted as two, they are enough for three
    // functions.
    EXPECT_EQ(auditOf(QStringLiteral("app.js"), source(3, 0, "function ") + "x = 1; /* a */\ny = 2; /* b */\n"), kAuditOk);
    // Other kinds of files and short files are never findings.
    EXPECT_EQ(auditOf(QStringLiteral("main.cpp"), source(9, 0)), kAuditOk);
    // Three uncommented functions would be a finding in a longer file; blanks bring this one to
    // exactly 80 bytes.
    EXPECT_EQ(auditOf(QStringLiteral("Tiny.swift"), QByteArray("func a() {}\nfunc b() {}\nfunc c() {}\n").leftJustified(80, ' ')),
              kAuditOk);
    // The extension is matched without regard to case, but the report keeps the name as written.
    EXPECT_EQ(auditOf(QStringLiteral("Big.SWIFT"), source(3, 0)), kAuditHeader + finding(QStringLiteral("Big.SWIFT"), 0, 3));
}

TEST_F(CodeQualityGateTest, TheWalkSkipsHiddenVendoredAndDeepFolders)
{
    const QString root = folder(QStringLiteral("project"));
    const QByteArray bad = source(3, 0);
    // With the root at level 0, folder d is level 4 and still visited, while e is level 5 and is
    // not.
    for (const char* path : {"a/b/c/d/Deep4.swift", "a/b/c/d/e/Deep5.swift", "node_modules/Lib.js", ".git/Hook.sh",
                             ".venv/Site.py", "build/Gen.swift", "Sources/.cache/Tmp.swift", "Sources/Main.swift"})
        ASSERT_TRUE(writeTestFile(root + QLatin1Char('/') + QLatin1String(path), bad));

    QStringList visited;
    CodeQualityGate::walk(root, 0, [&](const QString& path, const QString& name) {
        EXPECT_TRUE(path.endsWith(QLatin1Char('/') + name));
        visited.append(path.mid(root.size() + 1));
    });
    // Sorted because the order of visits is not part of what is checked; capitals sort before
    // small letters, so Sources comes first.
    visited.sort();
    EXPECT_EQ(visited, (QStringList{"Sources/Main.swift", "a/b/c/d/Deep4.swift"}));
    const QString audit = CodeQualityGate::auditComments(root);
    EXPECT_TRUE(audit.contains(finding(QStringLiteral("Deep4.swift"), 0, 3))) << audit.toStdString();
    EXPECT_FALSE(audit.contains(QStringLiteral("Deep5.swift")));
    // Entered below the start, the walk has fewer levels left.
    visited.clear();
    // Starting folder a at level 2 puts d at level 5, so Deep4.swift, reached from the root above,
    // is now out of range.
    CodeQualityGate::walk(root + QStringLiteral("/a"), 2, [&](const QString&, const QString& name) { visited.append(name); });
    EXPECT_TRUE(visited.isEmpty());
}

TEST_F(CodeQualityGateTest, OnlyTheFirstEightFindingsAreShown)
{
    const QString root = folder(QStringLiteral("many"));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(writeTestFile(root + QStringLiteral("/F") + QString::number(i) + QStringLiteral(".py"), source(4, 1, "def ")));
    const QStringList lines = CodeQualityGate::auditComments(root).split(QLatin1Char('\n'));
    // One heading line plus eight findings, although all ten files have 4 functions and 1 comment
    // and would be flagged.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.first() + QLatin1Char('\n'), kAuditHeader);
}

TEST_F(CodeQualityGateTest, EachKindRunsItsOwnTest)
{
    const QString root = folder(QStringLiteral("kinds"));
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/index.html"), "<h1>hi</h1>"));
    // The unclosed quote is a syntax error for a shell, yet the listing case below still expects
    // an ordinary report.
    ASSERT_TRUE(writeTestFile(root + QStringLiteral("/run.sh"), "echo 'unterminated\n"));
    const QString head = QStringLiteral("🧪 Project tests — ") + root + QStringLiteral("\n\n");
    struct Case {
        QString kind;
        QString expected; // found in the report after the heading
    };
    // The mixed spellings show that kinds are matched without regard to case. The expected sketch
    // file takes its name from the folder, so "kinds" asks for kinds.ino.
    const QList<Case> cases{
        {"HTML_SITE", "Open in Browser panel and run browser_audit after navigate.\nindex.html ok"},
        {"Python", "(tip: add tests/ with pytest in Max mode)"},
        {"swiftui", "No xcodeproj"},
        {"arduino", "Error: main file missing from sketch — expected " + root + "/kinds.ino"},
        // Any other kind lists the folder (and checks the shell scripts' syntax quietly).
        {"cpp_app", "run.sh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const QString report = CodeQualityGate::runTests(root, c.kind).text;
        EXPECT_TRUE(report.startsWith(head)) << report.toStdString();
        EXPECT_TRUE(report.contains(c.expected)) << report.toStdString();
        // The audit closes the report after a blank line, whatever the kind's own part said.
        EXPECT_TRUE(report.endsWith(QStringLiteral("\n\n") + kAuditOk)) << report.toStdString();
    }
}

} // namespace
