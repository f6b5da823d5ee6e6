/*
 * Checks the path value type in two phases: making one from text runs the guard's normalisation,
 * and working with the result does not. Both halves are proved with the guard's running count of
 * normalisations, read before and after the work. The first test pins which text each input
 * becomes. The second joins, splits and compares finished values while the count stands still. The
 * last shows that equality follows from the normalised text, so two spellings of one place compare
 * equal.
 */
#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/WorkspacePath.h"

namespace {

class WorkspacePathTest : public DuziveInstallLayoutFixture {
protected:
    QString projects() const { return inHome("DUZIVE/Projects"); }
    QString appSupport() const { return testHome.dataHome() + QStringLiteral("/DUZIVE"); }
};

// Each text is normalised once, when the value is made, by the guard's rules: what it
// gives is what the guard gives, and normalising that again changes nothing.
TEST_F(WorkspacePathTest, IsMadeOnceByTheGuardsRules)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"", ""},
        {"~", home()},
        {"~/Desktop/notes.txt", inHome("Desktop/notes.txt")},
        {"~/DUZIVE/Projects/App/", projects() + "/App"},
        {"~/DUZIVE/Projects/App/src/../main.c", projects() + "/App/main.c"},
        {"/../etc/hosts", "/etc/hosts"},
        {"/Users/user/Downloads/a.txt", inHome("Downloads/a.txt")},
        {"/Users/other/DUZIVE/Projects/App", projects() + "/App"},
        {"/home/other/.local/share/DUZIVE/Projects/App/", projects() + "/App"},
        {"/Users/other/Library/Application Support/DUZIVE/mcp-servers.json", appSupport() + "/mcp-servers.json"},
    };
    for (const auto& c : cases) {
        // The count runs on across rows and tests, so only the difference belongs to this row. It
        // is taken before the direct guard call below, which therefore cannot add to it.
        const quint64 before = WorkspaceBoundaryGuard::normalizationCount();
        const WorkspacePath path(c.in);
        EXPECT_EQ(WorkspaceBoundaryGuard::normalizationCount() - before, 1u) << c.in.toStdString();
        EXPECT_EQ(path.text(), c.out) << c.in.toStdString();
        EXPECT_EQ(WorkspaceBoundaryGuard::normalizeWorkspacePath(path), path.text()) << c.in.toStdString();
    }
    // Absent and empty stay apart: nullopt gives no path at all, while a null string gives a path
    // that is present and empty.
    EXPECT_EQ(WorkspacePath::from(std::nullopt), std::nullopt);
    EXPECT_EQ(WorkspacePath::from(QString()), std::optional(WorkspacePath()));
    EXPECT_EQ(WorkspacePath::from(QStringLiteral("~/x")), std::optional(WorkspacePath(inHome("x"))));
}

// Joining, comparing and taking apart work on the value's text and never enter the guard
// again, even where the result is a form the guard would map (an install's folder name).
TEST_F(WorkspacePathTest, JoinsAndTakesApartWithoutTheGuard)
{
    // These are made before the count is read, because making a path from text costs one
    // normalisation each.
    const WorkspacePath root(projects() + "/App");
    const WorkspacePath top(QStringLiteral("/"));
    const WorkspacePath etc(QStringLiteral("/etc"));
    const quint64 before = WorkspaceBoundaryGuard::normalizationCount();

    // Joined text is always relative: a leading slash is dropped and "~" is a plain folder name,
    // not the home folder. Joining does not confine the result, so "../Other" leads to a sibling
    // of App, but it stops at "/", where "../../etc" gives "/etc". An empty base stays empty
    // whatever is joined to it.
    const struct {
        WorkspacePath base;
        QString relative;
        QString joined;
    } joins[] = {
        {root, "src/main.c", projects() + "/App/src/main.c"},
        {root, "/src//main.c", projects() + "/App/src/main.c"},
        {root, "src/", projects() + "/App/src"},
        {root, "", projects() + "/App"},
        {root, "./a/../b", projects() + "/App/b"},
        {root, "../Other", projects() + "/Other"},
        {root, "~", projects() + "/App/~"},
        {root, "~/x", projects() + "/App/~/x"},
        {top, "etc", "/etc"},
        {top, "../../etc", "/etc"},
        {WorkspacePath(), "a", ""},
    };
    for (const auto& j : joins)
        EXPECT_EQ(j.base.joined(j.relative).text(), j.joined) << j.relative.toStdString();

    EXPECT_EQ(root.joined("src/main.c").parent().parent(), root);
    EXPECT_EQ(root.parent().text(), projects());
    EXPECT_EQ(etc.parent(), top);
    // The root's parent is the empty path and not the root again, so a walk upwards can end on
    // isEmpty().
    EXPECT_TRUE(top.parent().isEmpty());
    EXPECT_EQ(root.name(), QStringLiteral("App"));
    EXPECT_EQ(top.name(), QString());

    // An empty relative text means the same place; nullopt means not below the base. "AppOld/x" is
    // outside "App" although the texts share a prefix. Below "/" the relative text is the whole
    // path without its first slash.
    const struct {
        WorkspacePath path;
        WorkspacePath base;
        std::optional<QString> relative;
    } relatives[] = {
        {root.joined("src/main.c"), root, QStringLiteral("src/main.c")},
        {root, root, QString()},
        {root.parent().joined("AppOld/x"), root, std::nullopt},
        {root.parent(), root, std::nullopt},
        {root, top, root.text().mid(1)},
        {top, top, QString()},
    };
    for (const auto& r : relatives) {
        EXPECT_EQ(r.path.relativeTo(r.base), r.relative) << r.path.text().toStdString();
        // contains() has to agree with relativeTo() in each row, which also means that a path
        // contains itself.
        EXPECT_EQ(r.base.contains(r.path), r.relative.has_value()) << r.path.text().toStdString();
    }

    EXPECT_EQ(root.joined("a"), root.joined("b/../a"));
    EXPECT_NE(root.joined("a"), root.joined("A"));
    EXPECT_LT(root.joined("a"), root.joined("b"));
    // Covers everything since the count was read, including the default-made WorkspacePath() in
    // the first table.
    EXPECT_EQ(WorkspaceBoundaryGuard::normalizationCount(), before);
}

// Made from a text twice, in two forms of the same place, the values are equal.
TEST_F(WorkspacePathTest, TwoFormsOfOnePlaceAreOneValue)
{
    EXPECT_EQ(WorkspacePath("~/DUZIVE/Projects/App/"), WorkspacePath("/Users/other/DUZIVE/Projects/App"));
    EXPECT_EQ(WorkspacePath("/home/other/.local/share/DUZIVE/Projects/App"), WorkspacePath(projects() + "/App"));
    // Only the letter case of the last folder differs, and that is enough to make two places.
    EXPECT_NE(WorkspacePath("~/DUZIVE/Projects/App"), WorkspacePath("~/DUZIVE/Projects/app"));
}

} // namespace
