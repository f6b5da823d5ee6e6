#pragma once

#include <QString>
#include <QStringList>

// Small operations on path text shared by the install layout, the boundary guard and
// the sandbox rules. Pure text: nothing here touches the disk.
namespace PathText {

// base + "/" + component with exactly one separator between them.
QString join(const QString& base, const QString& component);
// True when `path` equals `root` or begins with `root` + "/" (case-sensitive).
bool liesUnder(const QString& path, const QString& root);
// True when `path` lies under (or equals) any of `roots`.
bool liesUnderAny(const QString& path, const QStringList& roots);
// The text after the last "/" (the whole text when there is none).
QString lastComponent(const QString& path);
// Everything before the last "/" ("/" for a top-level path, "" when there is no "/").
QString parent(const QString& path);
// The path without the extension of its last component ("/a/b.tar.gz" gives "/a/b.tar");
// a dot that begins the component is no extension.
QString withoutExtension(const QString& path);

} // namespace PathText
