/*
 * Checks the exact text that the browser tools give back, from URL and wait helpers through
 * key-press programs to the snapshot, inspect, audit and repair reports. A report test builds a
 * page as a QJsonObject, turns it into a string with json(), since the formatters take text, and
 * compares the result with literal strings. Long lists come from repeated(), whose index marks
 * each entry, so a test can tell the last entry shown from the first one dropped. The tests share
 * no objects and can run in any order.
 */
#include "views/browser/BrowserController.h"
#include "views/browser/BrowserReports.h"
#include "views/browser/BrowserScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// QJsonObject keeps its keys sorted, so the order in which a test lists them does not reach the
// formatter.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Calls make with 0 to count - 1. Where a report numbers its rows from 1, entry i therefore shows
// as [i + 1].
QJsonArray repeated(int count, const std::function<QJsonObject(int)>& make)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(make(i));
    return list;
}

TEST(BrowserText, NormalizeURL)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  example.com\n", "https://example.com"},
        {"HTTPS://Example.com", "https://HTTPS://Example.com"},
        {"http://a.test/x", "http://a.test/x"},
        {"https://a.test", "https://a.test"},
        {"ftp://a.test", "https://ftp://a.test"},
        {" \t\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowserController::normalizeURL(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(BrowserText, EscapeForJSKeepsQuotesInsideTheLiteral)
{
    // The result is meant for a single-quoted literal: the single quote and the backslash each
    // gain a backslash, the newline and the carriage return each become a space, and the double
    // quote can stay as it is.
    EXPECT_EQ(BrowserScripts::escapeForJS(QStringLiteral("a'b\\c\nd\re\"f")), QStringLiteral("a\\'b\\\\c d e\"f"));
}

TEST(BrowserText, WaitIsClampedAndWrittenWithAFraction)
{
    // The range is 0.5 to 30 seconds; zero and negative waits are raised to the lower end, and 120
    // comes down to 30.
    EXPECT_EQ(BrowserController::clampWait(0), 0.5);
    EXPECT_EQ(BrowserController::clampWait(-3), 0.5);
    EXPECT_EQ(BrowserController::clampWait(2), 2.0);
    EXPECT_EQ(BrowserController::clampWait(120), 30.0);
    // A whole number keeps its decimal, so 30 is written "30.0s".
    EXPECT_EQ(BrowserController::waitedText(30, QStringLiteral("u")), QStringLiteral("Waited 30.0s — current URL: u"));
    EXPECT_EQ(BrowserController::waitedText(0.5, QStringLiteral("u")), QStringLiteral("Waited 0.5s — current URL: u"));
}

TEST(BrowserText, UnknownKeyIsAPlainStringProgram)
{
    // The program for an unknown key is just a string literal whose value is the message. The
    // quote in the name has to be escaped, or it would end that literal early.
    EXPECT_EQ(BrowserScripts::press(QStringLiteral("Sp'ace")), QStringLiteral("'unknown key Sp\\'ace'"));
    EXPECT_TRUE(BrowserScripts::press(QStringLiteral("RETURN")).contains(QLatin1String("pressed Enter")));
    EXPECT_TRUE(BrowserScripts::press(QStringLiteral("esc")).contains(QLatin1String("pressed Escape")));
}

TEST(BrowserReports, SnapshotCountsTheFullListsAndShowsTheFirstLines)
{
    // Each part is longer than the report shows: 3000 characters against 2500, 40 inputs against
    // 25 and 50 buttons against 30.
    QJsonObject page{{"title", "T"}, {"url", "http://h/"}, {"bodyText", QString(3000, QLatin1Char('x'))}};
    page["inputs"] = repeated(40, [](int i) {
        return QJsonObject{{"selector", QStringLiteral("#in%1").arg(i)}, {"hint", "text placeholder= name="}};
    });
    // Button 0 has no text, which must show as a pair of empty quotes and not drop the row.
    page["buttons"] = repeated(50, [](int i) {
        return QJsonObject{{"selector", "button"}, {"text", i == 0 ? QString() : QStringLiteral("b%1").arg(i)}};
    });
    const QString report = BrowserReports::formatSnapshot(json(page), QStringLiteral("fallback"));

    EXPECT_TRUE(report.startsWith(QStringLiteral("URL: http://h/\nTitle: T\n\nINPUTS (40) — use browser_fill with CSS selector:\n"
                                                 "  [1] #in0 — text placeholder= name=\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("  [25] #in24 —")));
    EXPECT_FALSE(report.contains(QStringLiteral("  [26] #in25")));
    EXPECT_TRUE(report.contains(QStringLiteral("\nCLICKABLE (50) — use browser_click with text or selector:\n  [1] \"\" button\n")));
    // Button 29 is row 30, the last one. The input rows end at [25], so the search for "[31]"
    // below can only hit a button row.
    EXPECT_TRUE(report.contains(QStringLiteral("  [30] \"b29\" button\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("[31]")));
    // Matching from the heading to the end proves the cut: one x more or fewer would break the
    // match.
    EXPECT_TRUE(report.endsWith(QStringLiteral("\nPAGE TEXT (first 2500 chars):\n") + QString(2500, QLatin1Char('x')) + "\n"));
}

TEST(BrowserReports, SnapshotOfABarePageAndOfUnreadableData)
{
    // The page has no url, so the second argument stands in. Empty lists and empty text leave out
    // their headings as well as their rows.
    EXPECT_EQ(BrowserReports::formatSnapshot(json({{"title", "T"}, {"inputs", QJsonArray()}, {"bodyText", ""}}),
                                             QStringLiteral("http://last/")),
              QStringLiteral("URL: http://last/\nTitle: T\n"));
    // An array is valid JSON but not a page object, so it is passed through unparsed under the
    // given URL.
    EXPECT_EQ(BrowserReports::formatSnapshot(QStringLiteral("[1,2]"), QStringLiteral("http://p/")),
              QStringLiteral("URL: http://p/\n(raw page data unavailable)\n[1,2]"));
}

TEST(BrowserReports, Inspect)
{
    // An "error" key makes the result fail, while text that cannot be parsed, as below, is
    // returned as it came with ok still true.
    const ToolResult missing = BrowserReports::formatInspect(json({{"error", "element not found"}}), "p", "v");
    EXPECT_EQ(missing.text, QStringLiteral("Error: element not found"));
    EXPECT_FALSE(missing.ok);
    const ToolResult raw = BrowserReports::formatInspect(QStringLiteral("oops"), "p", "");
    EXPECT_EQ(raw.text, QStringLiteral("Inspect ()\noops"));
    EXPECT_TRUE(raw.ok);

    // The empty id still gets its label, and the numbers print without padding: 30 stays "30" and
    // 4.5 stays "4.5".
    const QJsonObject element{
        {"tag", "A"}, {"id", ""}, {"class", "c"},
        {"box", QJsonObject{{"x", 1}, {"y", 2}, {"w", 30}, {"h", 4.5}}},
        {"styles", QJsonObject{{"color", "red"}}},
        {"attrs", QJsonArray{QJsonObject{{"name", "href"}, {"value", "say \"hi\"\n"}}}},
        {"html", "<a>"},
    };
    // Attribute values are quoted and escaped, so the line break inside the value shows as \n and
    // the list stays on one line. Style values are written without quotes.
    EXPECT_EQ(BrowserReports::formatInspect(json(element), "http://p/", "http://p/").text,
              QStringLiteral("🔍 INSPECT — http://p/\nTag: A  ID:   Class: c\nBox: x=1 y=2 w=30 h=4.5 px\n"
                             "Styles: [\"color\": red]\n\nHTML (truncated):\n<a>\n\n"
                             "Attributes: [[\"name\": \"href\", \"value\": \"say \\\"hi\\\"\\n\"]]\n"));
}

TEST(BrowserReports, AuditOfACleanPage)
{
    const QJsonObject clean{{"url", "http://p/"}, {"title", "Clean"}, {"jsErrors", QJsonArray()},
                            {"brokenImages", QJsonArray()}, {"badLinks", QJsonArray()},
                            {"failedResources", QJsonArray()},
                            {"performance", QJsonObject{{"domContentLoaded", 12}, {"loadEvent", 20}, {"transferSize", 0}}},
                            {"fixHints", QJsonArray()}};
    // Empty lists lose their section, except JS errors, which says "none captured". A transfer
    // size of 0 is still printed, and the page's own url is used rather than "v".
    EXPECT_EQ(BrowserReports::formatAudit(json(clean), "v"),
              QStringLiteral("🩺 PAGE AUDIT — http://p/\nTitle: Clean\n\nJS ERRORS: none captured\n\n"
                             "PERFORMANCE:\n  DOM ready: 12ms\n  Load: 20ms\n  Transfer: 0 bytes\n"));
    EXPECT_EQ(BrowserReports::formatAudit(QStringLiteral("not json"), "http://v/"),
              QStringLiteral("Audit (http://v/)\nnot json"));
}

TEST(BrowserReports, AuditListsAreCappedUnderTheirFullCounts)
{
    QJsonObject page{{"url", "http://p/"}, {"title", "T"}};
    page["jsErrors"] = repeated(20, [](int i) {
        QJsonObject entry{{"type", "error"}, {"message", QStringLiteral("e%1").arg(i)}, {"line", i}};
        if (i == 1)
            entry = QJsonObject{{"type", "promise"}, {"message", "rejected"}};
        // Without a message there is nothing to quote, so the whole entry is written out in
        // brackets.
        if (i == 2)
            entry = QJsonObject{{"type", "odd"}};
        return entry;
    });
    page["brokenImages"] = repeated(20, [](int i) { return QJsonObject{{"src", QStringLiteral("i%1").arg(i)}}; });
    page["badLinks"] = repeated(6, [](int) { return QJsonObject{{"href", "http://p/#"}, {"text", "t"}}; });
    page["failedResources"] = repeated(
        2, [](int) { return QJsonObject{{"name", "http://p/slow"}, {"type", "img"}, {"duration", 9000}, {"size", 0}}; });
    page["fixHints"] = QJsonArray{"one", "two"};
    const QString report = BrowserReports::formatAudit(json(page), "v");

    EXPECT_TRUE(report.contains(QStringLiteral("JS ERRORS (20):\n  • e0 @ line 0\n  • rejected @ line ?\n"
                                               "  • [\"type\": odd] @ line ?\n")));
    // The errors stop at index 14, which is 15 rows, and the images at index 9, which is 10 rows,
    // while both headings still say 20.
    EXPECT_TRUE(report.contains(QStringLiteral("  • e14 @ line 14\n\nBROKEN IMAGES (20):\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("e15")));
    EXPECT_TRUE(report.contains(QStringLiteral("  • i9\n\nSUSPICIOUS LINKS (6):\n  • http://p/# — t\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("i10")));
    EXPECT_TRUE(report.contains(QStringLiteral("\nFAILED RESOURCES (2):\n  • [img] http://p/slow duration=9000\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\nAUTO-FIX HINTS:\n  → one\n  → two\n")));
    // The page has no "performance" object, so that section is left out altogether.
    EXPECT_FALSE(report.contains(QStringLiteral("PERFORMANCE")));
}

TEST(BrowserReports, RepairWorkflowEndsWithTheNavigationError)
{
    // With no navigation error the text ends at step 5; with one, a blank line and the warning
    // follow that step.
    const QString workflow = BrowserReports::withRepairWorkflow(QStringLiteral("Error: browser not ready"), std::nullopt);
    EXPECT_TRUE(workflow.startsWith(QStringLiteral("Error: browser not ready\n\n══ REPAIR WORKFLOW (Max mode) ══\n"
                                                   "1. browser_inspect broken selector → get exact HTML/CSS\n")));
    EXPECT_TRUE(workflow.endsWith(QStringLiteral("5. browser_navigate + browser_audit again until clean\n")));
    EXPECT_TRUE(BrowserReports::withRepairWorkflow(QStringLiteral("A"), QStringLiteral("Load failed: x"))
                    .endsWith(QStringLiteral("until clean\n\n⚠ Navigation error: Load failed: x\n")));
}

} // namespace
