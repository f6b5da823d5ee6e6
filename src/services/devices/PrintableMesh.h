#pragma once

#include "services/tools/ToolResult.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// Simple solids for 3D printing from a short description ("box 30x20x10", "cylinder
// radius 5 height 20", "sphere radius 12"), written as ASCII STL. Shape and sizes come
// from keywords and numbers in the text; sizes are taken as written, without units.
namespace PrintableMesh {

using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

struct BoxSize {
    double width = 20;
    double depth = 20;
    double height = 10;
};

// Writes the solid to `savePath` (inside the workspace), else to
// "<Data>/3d-print/print_<seconds>.stl". "✅ STL ready …" or an "Error: " text.
ToolResult generate(const QString& description, const std::optional<QString>& savePath);

// The first whole number after the first keyword that has one; a decimal point ends a
// number, a minus sign is not read.
std::optional<double> firstNumber(const QString& text, const QStringList& keywords);
// Three numbers: width, depth, height; two: a square base and a height; one: a cube.
BoxSize parseBoxDimensions(const QString& text);

// Facets wound counter-clockwise seen from outside, so every normal points out.
QList<Triangle> boxTriangles(double w, double d, double h);
QString cylinderSTL(double radius, double height, int segments);
QString sphereSTL(double radius, int segments);
QString wrapSTL(const QString& name, const QList<Triangle>& triangles);
Point cross(const Point& a, const Point& b);

} // namespace PrintableMesh
