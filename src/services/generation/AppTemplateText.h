#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The texts of the rich app templates, stored as resource files (one per generated file)
// under ":/app-templates/", with placeholders such as "__STRUCT__" and "__DISPLAY_NAME__".
namespace AppTemplateText {

// Placeholder and the text that replaces it.
using Values = QList<std::pair<QString, QString>>;

// The stored text of `resource` ("bittorrent/App.swift") with every placeholder of
// `values` replaced in one pass, so a value that itself looks like a placeholder stays as
// it is. Empty for a resource that is not there.
QString read(const QString& resource, const Values& values = {});

// The values every Swift template takes: "__STRUCT__" (the struct name S) and
// "__DISPLAY_NAME__" (the display name, ready for the inside of a Swift string literal),
// plus "__DISPLAY__" (the display name as plain text, for Markdown).
Values swiftValues(const QString& structName, const QString& display);

// A file set of (output path, resource) pairs, each text filled with `values`.
ProjectFileSet files(const QList<std::pair<QString, QString>>& entries, const Values& values);

// The read-me of the smaller templates: the display as title, a one-line description
// and the build instructions (no final line feed).
QString readme(const QString& display, const QString& description);

// The layout most templates share: project.yml (the shared builder), build.sh from
// `buildScript`, README.md when `readmeDescription` is not empty, the app file
// "Sources/<S>App.swift" from `appFile`, then each of `sources` from `folder`. Every text
// is filled with the Swift values and `values`.
struct Layout {
    QString folder;
    QString buildScript;
    QString readmeDescription;
    QString appFile;
    QStringList sources;
    Values values;
};
ProjectFileSet files(const Layout& layout, const QString& name, const QString& display);

// The app file of a template whose window shares one store: the values of
// "common/AppWithStore.swift" for the store's type and variable and the window's minimum
// size.
Values storeApp(const QString& storeType, const QString& storeVariable, int minWidth, int minHeight);

} // namespace AppTemplateText
