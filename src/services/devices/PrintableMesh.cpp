#include "services/devices/PrintableMesh.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <cmath>
#include <cstdio>

namespace PrintableMesh {

namespace {

// The non-empty runs of decimal digits in `text`, in order.
QList<double> digitRuns(const QString& text)
{
    QList<double> numbers;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool digit = i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
        if (digit && start < 0)
            start = i;
        if (!digit && start >= 0) {
            numbers.append(text.mid(start, i - start).toDouble());
            start = -1;
        }
    }
    return numbers;
}

QString number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return QString::fromLatin1(buffer);
}

QString pointText(const Point& p)
{
    return number(p[0]) + QLatin1Char(' ') + number(p[1]) + QLatin1Char(' ') + number(p[2]);
}

Point minus(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point normalOf(const Triangle& t)
{
    const Point n = cross(minus(t[1], t[0]), minus(t[2], t[0]));
    const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(squared > 0))
        return {0, 0, 1};
    const double length = std::sqrt(squared);
    return {n[0] / length, n[1] / length, n[2] / length};
}

QString outputFolder()
{
    const QString folder = PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("3d-print"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::optional<double> firstNumber(const QString& text, const QStringList& keywords)
{
    for (const QString& keyword : keywords) {
        const qsizetype at = text.indexOf(keyword);
        if (at < 0)
            continue;
        const QList<double> numbers = digitRuns(text.mid(at + keyword.size()));
        if (!numbers.isEmpty())
            return numbers.first();
    }
    return std::nullopt;
}

BoxSize parseBoxDimensions(const QString& text)
{
    QList<double> sizes;
    for (double value : digitRuns(text)) {
        if (value > 0)
            sizes.append(value);
    }
    if (sizes.size() >= 3)
        return {sizes[0], sizes[1], sizes[2]};
    if (sizes.size() == 2)
        return {sizes[0], sizes[0], sizes[1]};
    if (sizes.size() == 1)
        return {sizes[0], sizes[0], sizes[0]};
    return {};
}

QList<Triangle> boxTriangles(double w, double d, double h)
{
    const Point c[8] = {{-w / 2, -d / 2, 0}, {w / 2, -d / 2, 0}, {w / 2, d / 2, 0}, {-w / 2, d / 2, 0},
                        {-w / 2, -d / 2, h}, {w / 2, -d / 2, h}, {w / 2, d / 2, h}, {-w / 2, d / 2, h}};
    static const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 5, 4}, {0, 1, 5},
                                     {2, 7, 6}, {2, 3, 7}, {0, 7, 3}, {0, 4, 7}, {1, 6, 5}, {1, 2, 6}};
    QList<Triangle> triangles;
    for (const auto& face : faces)
        triangles.append({c[face[0]], c[face[1]], c[face[2]]});
    return triangles;
}

QString cylinderSTL(double radius, double height, int segments)
{
    QList<Triangle> triangles;
    const auto bottom = [&](int i) {
        const double a = 2 * M_PI * i / segments;
        return Point{radius * std::cos(a), radius * std::sin(a), 0};
    };
    const auto top = [&](int i) {
        Point p = bottom(i);
        p[2] = height;
        return p;
    };
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        triangles.append({Point{0, 0, 0}, bottom(j), bottom(i)});
        triangles.append({Point{0, 0, height}, top(i), top(j)});
        triangles.append({bottom(i), bottom(j), top(i)});
        triangles.append({bottom(j), top(j), top(i)});
    }
    return wrapSTL(QStringLiteral("cylinder"), triangles);
}

QString sphereSTL(double radius, int segments)
{
    QList<Triangle> triangles;
    if (segments > 1) {
        const int rings = segments / 2;
        const auto p = [](double rho, double phi, double z) { return Point{rho * std::cos(phi), rho * std::sin(phi), z}; };
        for (int i = 0; i < rings; ++i) {
            const double theta0 = i * M_PI / rings;
            const double theta1 = (i + 1) * M_PI / rings;
            const double rho0 = radius * std::sin(theta0), z0 = radius * std::cos(theta0);
            const double rho1 = radius * std::sin(theta1), z1 = radius * std::cos(theta1);
            for (int j = 0; j < segments; ++j) {
                const double phi0 = j * 2 * M_PI / segments;
                const double phi1 = (j + 1) * 2 * M_PI / segments;
                triangles.append({p(rho0, phi0, z0), p(rho1, phi0, z1), p(rho0, phi1, z0)});
                triangles.append({p(rho0, phi1, z0), p(rho1, phi0, z1), p(rho1, phi1, z1)});
            }
        }
    }
    return wrapSTL(QStringLiteral("sphere"), triangles);
}

QString wrapSTL(const QString& name, const QList<Triangle>& triangles)
{
    QString text = QStringLiteral("solid ") + name + QLatin1Char('\n');
    for (const Triangle& t : triangles) {
        text += QStringLiteral("  facet normal ") + pointText(normalOf(t)) + QStringLiteral("\n    outer loop\n");
        for (const Point& vertex : t)
            text += QStringLiteral("      vertex ") + pointText(vertex) + QLatin1Char('\n');
        text += QStringLiteral("    endloop\n  endfacet\n");
    }
    return text + QStringLiteral("endsolid ") + name + QLatin1Char('\n');
}

ToolResult generate(const QString& description, const std::optional<QString>& savePath)
{
    const QString folder = outputFolder();
    const bool given = savePath && !savePath->isEmpty();
    const QString path = given ? WorkspaceBoundaryGuard::normalizeWorkspacePath(*savePath)
                               : PathText::join(folder, QStringLiteral("print_%1.stl")
                                                            .arg(Clock::shared().now().toSecsSinceEpoch()));
    if (given && WorkspaceBoundaryGuard::isOutsideWorkspace(path))
        return ToolResult::failure(WorkspaceBoundaryGuard::blockWriteMessage(path));

    const QString t = description.toLower();
    QString stl;
    if (t.contains(QLatin1String("cylinder")) || t.contains(QLatin1String("tube"))) {
        const double radius = firstNumber(t, {QStringLiteral("radius"), QStringLiteral("r")}).value_or(10);
        const double height =
            firstNumber(t, {QStringLiteral("height"), QStringLiteral("h"), QStringLiteral("tall")}).value_or(20);
        stl = cylinderSTL(radius, height, 32);
    } else if (t.contains(QLatin1String("sphere")) || t.contains(QLatin1String("ball"))) {
        stl = sphereSTL(firstNumber(t, {QStringLiteral("radius"), QStringLiteral("r")}).value_or(15), 24);
    } else {
        const BoxSize box = parseBoxDimensions(t);
        stl = wrapSTL(QStringLiteral("box"), boxTriangles(box.width, box.depth, box.height));
    }
    if (const std::optional<QString> error = Utf8File::writeAtomically(path, stl))
        return ToolResult::failure(QStringLiteral("Error: ") + *error);
    return ToolResult::success(QStringLiteral("✅ STL ready for 3D printing → ") + path
        + QStringLiteral("\nOpen in Bambu/Orca/Cura/PrusaSlicer. Dimensions parsed from: ") + description);
}

} // namespace PrintableMesh
