/*
 * Checks the path from a description in words to an STL file: reading sizes, building solids,
 * writing the result. The solids are judged from their text, which facetsOf() parses back so that
 * facets can be counted and their normals tested. File tests use a settable clock, because the
 * default file name carries the time. Several expected sizes follow from how loosely keywords are
 * matched, so a stricter parser would change them.
 */
#include "files/ProjectFolderFixture.h"

#include "platform/Utf8File.h"
#include "services/devices/PrintableMesh.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "support/TestClock.h"

#include <QRegularExpression>

namespace {

using PrintableMesh::Point;

// Both parts hold the values as printed, already rounded to six decimals.
struct Facet {
    Point normal;
    std::array<Point, 3> vertices;
};

// The facets of an ASCII STL text as written.
QList<Facet> facetsOf(const QString& stl)
{
    // Both "facet normal" and "vertex" lines carry three such numbers; the other lines of the
    // format do not and are skipped.
    static const QRegularExpression numbers(QStringLiteral("(-?\\d+\\.\\d{6}) (-?\\d+\\.\\d{6}) (-?\\d+\\.\\d{6})"));
    QList<Facet> facets;
    QList<Point> points;
    for (const QString& line : stl.split(u'\n')) {
        const QRegularExpressionMatch m = numbers.match(line);
        if (!m.hasMatch())
            continue;
        points.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
        // Four triples make a facet, the normal first and then its corners. An incomplete group at
        // the end is dropped, which shows up as a lower count.
        if (points.size() == 4) {
            facets.append({points[0], {points[1], points[2], points[3]}});
            points.clear();
        }
    }
    return facets;
}

// Every normal points away from `inside` (a point inside the convex solid); facets with a
// zero area are left out.
void expectOutwardNormals(const QString& stl, const Point& inside)
{
    for (const Facet& f : facetsOf(stl)) {
        const Point centre{(f.vertices[0][0] + f.vertices[1][0] + f.vertices[2][0]) / 3,
                           (f.vertices[0][1] + f.vertices[1][1] + f.vertices[2][1]) / 3,
                           (f.vertices[0][2] + f.vertices[1][2] + f.vertices[2][2]) / 3};
        // The dot product of the normal and the way from `inside` to the facet's centre is
        // positive when both point the same way. For the 2 × 2 × 2 box, a bottom facet has normal
        // z -1 and centre z 0; seen from z 1 that gives -1 × (0 - 1) = 1.
        const double outward = f.normal[0] * (centre[0] - inside[0]) + f.normal[1] * (centre[1] - inside[1])
            + f.normal[2] * (centre[2] - inside[2]);
        // Corners that coincide leave no area and so no meaningful normal. Exact comparison works
        // because equal printed numbers parse to equal values.
        if (f.vertices[0] == f.vertices[1] || f.vertices[1] == f.vertices[2] || f.vertices[0] == f.vertices[2])
            continue;
        EXPECT_GT(outward, 0) << "facet at " << centre[0] << "," << centre[1] << "," << centre[2];
    }
}

class PrintableMeshTest : public ProjectFolderFixture {
protected:
    TestClock::Scope clock;
};

} // namespace

TEST(PrintableMeshParsing, sizesComeFromKeywordsAndNumbersAsDocumented)
{
    struct Case {
        const char* text;
        std::optional<double> radius;
        std::optional<double> height;
    };
    // The number has to follow its keyword, so "30 tall" gives no height. Only whole digits are
    // read: 12.5 becomes 12.
    const Case cylinders[] = {
        {"cylinder radius 10 height 40", 10, 40},
        {"cylinder 30 tall", 30, std::nullopt}, // the "r" of "cylinder" reads the 30
        {"tube", std::nullopt, std::nullopt},
        {"sphere radius 12.5", 12, 12}, // the "h" of "sphere" reads the 12
    };
    for (const Case& c : cylinders) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(PrintableMesh::firstNumber(t, {QStringLiteral("radius"), QStringLiteral("r")}), c.radius);
        EXPECT_EQ(PrintableMesh::firstNumber(t, {QStringLiteral("height"), QStringLiteral("h"), QStringLiteral("tall")}),
                  c.height);
    }

    struct BoxCase {
        const char* text;
        double w, d, h;
    };
    // With two numbers the first serves as width and depth and the second as height. Zeros are
    // dropped before that, so "0 by 12 by 3" counts as 12 and 3 and gives 12 × 12 × 3. With no
    // number the default is 20 × 20 × 10.
    const BoxCase boxes[] = {
        {"box 30x20x10", 30, 20, 10}, {"cube 25", 25, 25, 25}, {"plate 40 by 5", 40, 40, 5},
        {"box 0 by 12 by 3", 12, 12, 3}, {"a box", 20, 20, 10},
    };
    for (const BoxCase& c : boxes) {
        SCOPED_TRACE(c.text);
        const PrintableMesh::BoxSize size = PrintableMesh::parseBoxDimensions(QString::fromUtf8(c.text));
        EXPECT_EQ(size.width, c.w);
        EXPECT_EQ(size.depth, c.d);
        EXPECT_EQ(size.height, c.h);
    }
}

TEST(PrintableMeshSolids, facetsAreWrittenAsSTLWithOutwardNormals)
{
    // The box is centred on x and y but stands on z 0, so a size of 2 runs from -1 to 1 sideways
    // and starts at 0 in height.
    const QString box = PrintableMesh::wrapSTL(QStringLiteral("box"), PrintableMesh::boxTriangles(2, 2, 2));
    EXPECT_TRUE(box.startsWith("solid box\n  facet normal 0.000000 0.000000 -1.000000\n    outer loop\n"
                               "      vertex -1.000000 -1.000000 0.000000\n      vertex 1.000000 1.000000 0.000000\n"
                               "      vertex 1.000000 -1.000000 0.000000\n    endloop\n  endfacet\n"))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith("endsolid box\n"));
    // Six faces of two triangles each.
    EXPECT_EQ(facetsOf(box).size(), 12);
    expectOutwardNormals(box, {0, 0, 1});

    const QString cylinder = PrintableMesh::cylinderSTL(10, 20, 32);
    // Four facets for each of the 32 segments.
    EXPECT_EQ(facetsOf(cylinder).size(), 128);
    expectOutwardNormals(cylinder, {0, 0, 10});
    EXPECT_TRUE(cylinder.contains(" -0.000000 ")); // cos(3π/2) is a tiny negative: it keeps its sign

    const QString sphere = PrintableMesh::sphereSTL(15, 24);
    EXPECT_EQ(facetsOf(sphere).size(), 576);
    expectOutwardNormals(sphere, {0, 0, 0});
    // Too few segments give a solid without facets, still with its opening and closing lines.
    EXPECT_EQ(PrintableMesh::sphereSTL(15, 1), "solid sphere\nendsolid sphere\n");
}

TEST_F(PrintableMeshTest, meshesAreWrittenInsideTheWorkspaceOnly)
{
    // These seconds become the number in the default file name below.
    clock.clock().setNow(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    const QString file = inHome(QStringLiteral("DUZIVE/Data/3d-print/print_1700000000.stl"));
    EXPECT_EQ(PrintableMesh::generate(QStringLiteral("A Box 30x20x10"), std::nullopt).text,
              "✅ STL ready for 3D printing → " + file
                  + "\nOpen in Bambu/Orca/Cura/PrusaSlicer. Dimensions parsed from: A Box 30x20x10");
    // Half of 30 and half of 20, with the full height of 10: a top corner of the box.
    EXPECT_TRUE(Utf8File::read(file).value_or(QString()).contains("vertex 15.000000 10.000000 10.000000"));

    // Both "cylinder" and "sphere": a cylinder.
    const QString chosen = at("parts/knob.stl");
    // The folder must exist first: the last check shows that a missing one is an error and is not
    // created.
    QDir().mkpath(at("parts"));
    EXPECT_TRUE(PrintableMesh::generate(QStringLiteral("cylinder or sphere"), chosen).text.startsWith("✅"));
    EXPECT_TRUE(Utf8File::read(chosen).value_or(QString()).startsWith("solid cylinder\n"));

    // Inside the test home but outside the workspace, so the refusal is the guard's own message.
    const QString outside = inHome(QStringLiteral(".config/evil.stl"));
    EXPECT_EQ(PrintableMesh::generate(QStringLiteral("box"), outside).text, WorkspaceBoundaryGuard::blockWriteMessage(outside));
    EXPECT_TRUE(PrintableMesh::generate(QStringLiteral("box"), at("no/such/folder/x.stl")).text.startsWith("Error: "));
}
