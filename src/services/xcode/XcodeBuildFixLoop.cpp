/*
 * Builds a project and repairs known faults between attempts until it succeeds or the attempts run
 * out. buildFixLoop parses each failed log and picks the repair from its flags: fixSigning for
 * signing trouble, fixDuplicateContentView for a type declared twice. The latter finds the real
 * view file, then cuts the copy out of app files with removeStruct and, if the view expects a
 * store, supplies one with injectEnvironmentObject. The repairs change source text on disk, so a
 * later build sees them.
 */
#include "services/xcode/XcodeTools.h"

#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/files/FolderWalk.h"
#include "services/projects/AppleProjectFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace XcodeTools {

namespace {

// Every file below `root`, hidden and build folders included, with its path relative
// to the root; `visit` returns false to stop.
bool contentViewWalkFiles(const QString& root, const std::function<bool(const QString& relative)>& visit)
{
    // False means only that the root is not a folder. A walk that visit stopped early still counts
    // as done.
    if (!QFileInfo(root).isDir())
        return false;
    const QDir base(root);
    FolderWalk::Visitor visitor;
    visitor.includeHidden = true;
    visitor.folder = [](const QFileInfo&) { return true; };
    visitor.file = [&](const QFileInfo& file) { return visit(base.relativeFilePath(file.filePath())); };
    FolderWalk::walk(root, visitor);
    return true;
}

} // namespace

// The name must match exactly, case included. With several matches the first in walking order is
// taken.
std::optional<QString> findSwiftFile(const QString& name, const QString& root)
{
    std::optional<QString> found;
    contentViewWalkFiles(root, [&](const QString& relative) {
        if (QFileInfo(relative).fileName() != name)
            return true;
        found = root + QLatin1Char('/') + relative;
        return false;
    });
    return found;
}

// Counts braces from the declaration on and cuts after the one that brings the depth back to 0. In
// "struct A { var b: C { D() } }" the depth goes 1, 2, 1, 0, so the inner block does not end the
// cut. If the struct is absent or never closes, the source comes back unchanged, which the caller
// uses to see that nothing was removed.
QString removeStruct(const QString& name, const QString& source)
{
    const qsizetype start = source.indexOf(QStringLiteral("struct ") + name);
    if (start < 0)
        return source;
    int depth = 0;
    bool opened = false;
    for (qsizetype i = start + 1; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('{')) {
            ++depth;
            opened = true;
        } else if (c == QLatin1Char('}')) {
            --depth;
            if (opened && depth == 0) {
                const QString joined = source.left(start) + source.mid(i + 1);
                return joined.trimmed() + QLatin1Char('\n');
            }
        }
    }
    return source;
}

QString injectEnvironmentObject(const QString& source, const QString& storeType)
{
    // An app that already has a state object is left alone, so a second store is never added
    // beside it.
    if (source.contains(QLatin1String("@StateObject")) || !source.contains(QLatin1String("ContentView()")))
        return source;
    QString text = source;
    const qsizetype app = text.indexOf(QLatin1String(": App {"));
    // 7 is the length of ": App {". The text is put back with the store property right after the
    // brace, which makes it the first member of the app.
    if (app >= 0)
        text.replace(app, 7, QStringLiteral(": App {\n    @StateObject private var store = ") + storeType + QStringLiteral("()"));
    text.replace(QStringLiteral("ContentView()"),
                 QStringLiteral("ContentView()\n                .environmentObject(store)"));
    return text;
}

ToolResult fixDuplicateContentView(const QString& path, const std::optional<QString>& preferredName)
{
    const QString folder = AppleProjectFolder::resolveAppleProjectDirectory(path, preferredName);
    if (!QFileInfo(folder).isDir())
        return ToolResult::failure(QStringLiteral("Error: project folder missing — ") + path);
    // The separate view file must exist and declare the struct before anything is cut, or the copy
    // in the app file could be the only one.
    const std::optional<QString> viewFile = findSwiftFile(QStringLiteral("ContentView.swift"), folder);
    const std::optional<QString> viewText = viewFile ? Utf8File::read(*viewFile) : std::nullopt;
    if (!viewText || !viewText->contains(QLatin1String("struct ContentView")))
        return ToolResult::failure(QStringLiteral("Error: no real ContentView.swift in project"));

    static const QRegularExpression environmentObject(
        QStringLiteral("@EnvironmentObject\\s+var\\s+\\w+:\\s*([A-Za-z0-9_]+)"));
    // Takes the type of the first environment object in the view: "@EnvironmentObject var store:
    // BrowserStore" gives "BrowserStore". Without a match the app file only loses the duplicate.
    const QRegularExpressionMatch match = environmentObject.match(*viewText);
    const std::optional<QString> storeType = match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;

    QStringList repaired;
    std::optional<QString> writeError;
    const bool walked = contentViewWalkFiles(folder, [&](const QString& relative) {
        // Narrows the walk to files ending in App.swift and keeps paths that mention ContentView
        // out of it, so the real view is not cut.
        if (!relative.endsWith(QLatin1String("App.swift")) || relative.contains(QLatin1String("ContentView")))
            return true;
        const QString full = folder + QLatin1Char('/') + relative;
        const auto text = Utf8File::read(full);
        if (!text || !text->contains(QLatin1String("struct ContentView: View")))
            return true;
        QString updated = removeStruct(QStringLiteral("ContentView"), *text);
        if (updated == *text)
            return true;
        // Tested after the cut, so that only a use of the view that remains in the file counts.
        if (storeType && updated.contains(QLatin1String("ContentView()")))
            updated = injectEnvironmentObject(updated, *storeType);
        if (const auto error = Utf8File::writeAtomically(full, updated)) {
            writeError = QStringLiteral("Error writing ") + full + QStringLiteral(": ") + *error;
            // Stops the walk at the first failed write. Files repaired before it stay repaired,
            // though the result is an error.
            return false;
        }
        repaired.append(QFileInfo(relative).fileName());
        return true;
    });
    if (!walked)
        return ToolResult::failure(QStringLiteral("Error: cannot scan project"));
    if (writeError)
        return ToolResult::failure(*writeError);
    if (repaired.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: duplicate ContentView not found in *App.swift"));
    return ToolResult::success(QStringLiteral("✅ Removed duplicate ContentView from ") + repaired.join(QStringLiteral(", ")));
}

// attempt counts the builds of the loop, and the extra build after a scheme error is not among
// them. With maxAttempts 2 and a steady signing fault it goes build, repair, build, repair, and
// then gives up without building again. A maxAttempts below 1 still builds once.
BuildFixResult buildFixLoop(const QString& path, int maxAttempts, const std::optional<QString>& preferredName,
                            const CancelToken* cancel)
{
    const QString folder = AppleProjectFolder::resolveAppleProjectDirectory(path, preferredName);
    const auto build = [&] { return buildProject(folder, BuildConfiguration::Release, preferredName, cancel); };

    int attempt = 1;
    // Builds before any repair, so a project that already compiles is not touched.
    BuildResult result = build();
    if (result.succeeded)
        return {true, result.output, attempt};
    QString output = result.output;
    for (;;) {
        // The flags of the failed build decide the repair, even when a wrong-scheme
        // rebuild below replaces the output.
        const ParsedBuildLog parsed = parseBuildLog(output);
        if (hasMissingSchemeError(output)) {
            // Nothing is repaired before this build; it only runs the same build once more.
            const BuildResult again = build();
            if (again.succeeded)
                return {true, again.output + QStringLiteral("\n\n(recovered from wrong Xcode scheme)"), attempt};
            output = again.output;
        }
        bool repaired = false;
        // Signing comes first. A redeclaration in the same log has to wait for a later attempt.
        if (parsed.hasSigningIssue) {
            const ToolResult fix = fixSigning(folder, std::nullopt, preferredName, cancel);
            // Without working signing another build would fail the same way, so the loop ends
            // here. A failed duplicate repair does not end it.
            if (!fix.ok)
                return {false, fix.text + QStringLiteral("\n\n") + parsed.summary(), attempt};
            repaired = true;
        } else if (parsed.hasRedeclaration) {
            repaired = fixDuplicateContentView(folder, preferredName).ok;
        }
        // Checked after the repair, so even the last failed build gets one. If it worked, the raw
        // output is returned; otherwise the summary and the last 4000 characters of the log.
        if (attempt >= maxAttempts) {
            if (repaired)
                return {false, output, maxAttempts};
            return {false, parsed.summary() + QStringLiteral("\n\n(full log tail)\n") + Text::suffix(output, 4000),
                    attempt};
        }
        ++attempt;
        result = build();
        if (result.succeeded)
            return {true, result.output, attempt};
        output = result.output;
    }
}

} // namespace XcodeTools
