/*
 * Puts seven file tools into the tool registry, each as one entry that joins what a caller is
 * offered (name, description, parameters), the handler that runs it and the short texts shown for
 * it. When a tool is called, its handler unpacks the JSON arguments and passes them to a function
 * such as readFile(), editFile() or globFiles(), whose ToolResult it returns unchanged. The
 * presentation lambdas work from the arguments alone and never see that result. The entries share
 * no state except the argument key copied into several handlers.
 */
#include "services/tools/FileToolHandlers.h"

#include "services/tools/DeletePath.h"
#include "services/tools/EditFile.h"
#include "services/tools/FileSearch.h"
#include "services/tools/ListDirectory.h"
#include "services/tools/ReadFile.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/WriteFile.h"

namespace ToolExecutor {

void registerFileToolHandlers(ToolRegistry& registry)
{
    // The handlers that use this key capture it by value. The registry keeps them after this
    // function has returned, so a capture by reference would dangle on the first call.
    const QString path = QStringLiteral("path");
    // The fields are designated initialisers, which C++20 wants in the order the struct declares
    // them: a new one such as a guard has to go in its place, not at the end.
    registry.add({.name = FileTools::readFile,
                  .catalogue = {{20, FileTools::readFile, "Read file", {{"path"}, {"max_lines", true}}, {"path"}}},
                  .offeredForProgramming = true,
                  .handler = [path](const ToolCall& call) {
                      // max_lines is not among the required arguments in the catalogue, so a call
                      // may leave it out; 500 is then passed on.
                      return readFile(str(call.args, path), integer(call.args, QStringLiteral("max_lines"), 500));
                  },
                  .kind = ToolKind::read,
                  .presentation = {.icons = {{FileTools::readFile, "doc.text"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       // text() gives an optional, as the path may be missing from
                                       // the arguments, and pathLabel() takes it in that form.
                                       return QStringLiteral("Reading ") + ToolCallText::pathLabel(ToolCallText::text(args, "path"));
                                   },
                                   .summary = ToolCallText::pathOrName,
                                   .argumentSummary = ToolCallText::pathOnly,
                                   .liveStatus = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Reading ") + ToolCallText::fileName(args);
                                   }}});
    // The dispatcher's guards have passed before a handler runs, so the content is
    // only read for a write that may go ahead.
    registry.add({.name = FileTools::writeFile,
                  .catalogue = {{30, FileTools::writeFile, "Write/create file", {{"path"}, {"content"}}, {"path", "content"}}},
                  .offeredForProgramming = true,
                  .guard = ToolGuard::writeFile,
                  .handler = [path](const ToolCall& call) {
                      return writeFile(str(call.args, path), str(call.args, QStringLiteral("content")));
                  },
                  .kind = ToolKind::fileWrite,
                  .presentation = {.icons = {{FileTools::writeFile, "pencil"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       // Built without looking at the outcome, so the wording is
                                       // the same for a write that was refused.
                                       return QStringLiteral("Wrote ") + ToolCallText::pathLabel(ToolCallText::text(args, "path"));
                                   },
                                   .summary = ToolCallText::pathOrName,
                                   .argumentSummary = ToolCallText::pathOnly,
                                   .liveStatus = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Writing ") + ToolCallText::fileName(args);
                                   }}});
    // Shares the write guard with the tool above, because an edit ends by writing the whole file
    // back. Only the kind tells the two apart.
    registry.add({.name = FileTools::editFile,
                  .catalogue = {{40, FileTools::editFile,
                                  "Replace text in file",
                                  {{"path"}, {"old_string"}, {"new_string"}},
                                  {"path", "old_string", "new_string"}}},
                  .offeredForProgramming = true,
                  .guard = ToolGuard::writeFile,
                  .handler = [path](const ToolCall& call) {
                      // All three parameters are strings, so swapping the old and new text would
                      // still compile. An empty new_string is valid and deletes the text found,
                      // while an empty old_string makes editFile() fail without writing.
                      return editFile(str(call.args, path), str(call.args, QStringLiteral("old_string")),
                                      str(call.args, QStringLiteral("new_string")));
                  },
                  .kind = ToolKind::fileEdit,
                  .presentation = {.icons = {{FileTools::editFile, "pencil"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Edited ") + ToolCallText::pathLabel(ToolCallText::text(args, "path"));
                                   },
                                   .summary = ToolCallText::pathOrName,
                                   .argumentSummary = ToolCallText::pathOnly,
                                   // An edit of the input level or volume view is the volume bar being added.
                                   .liveStatus = [](const QString&, const QJsonObject& args) -> QString {
                                       const QString file = ToolCallText::fileName(args);
                                       // Lower case serves the test only; the status below shows
                                       // the name as it was given.
                                       const QString lower = file.toLower();
                                       // A substring test, so it catches more than one exact file:
                                       // "InputLevelView.swift" and "VolumeTest.cpp" both give the
                                       // volume bar text, while "main.cpp" gives "Editing
                                       // main.cpp".
                                       if (lower.contains(QLatin1String("inputlevel")) || lower.contains(QLatin1String("volume")))
                                           return QStringLiteral("Adding volume bar");
                                       return QStringLiteral("Editing ") + file;
                                   }}});
    registry.add({.name = "list_directory",
                  .catalogue = {{50, "list_directory", "List directory", {{"path"}}, {"path"}}},
                  .offeredForProgramming = true,
                  .handler = [](const ToolCall& call) {
                      // workingPath() picks the path out of the arguments itself and gets the
                      // project root with them, so this handler needs no captured key.
                      return listDirectory(workingPath(call.args, call.projectRoot));
                  },
                  .kind = ToolKind::listing,
                  .presentation = {.cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Listed ") + ToolCallText::fileName(args);
                                   },
                                   .argumentSummary = ToolCallText::pathOnly}});
    registry.add({.name = FileTools::createDirectory,
                  .catalogue = {{60, FileTools::createDirectory, "Create directory", {{"path"}}, {"path"}}},
                  .offeredForProgramming = true,
                  .guard = ToolGuard::createFolder,
                  .handler = [path](const ToolCall& call) {
                      // Unqualified, this is the function that makes the folder;
                      // FileTools::createDirectory is just the tool's name. The same holds for the
                      // read, write, edit and delete handlers.
                      return createDirectory(str(call.args, path));
                  },
                  .kind = ToolKind::createFolder,
                  .presentation = {.icons = {{FileTools::createDirectory, "folder.badge.plus"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Created ") + ToolCallText::fileName(args);
                                   },
                                   .summary = ToolCallText::pathOrName,
                                   .argumentSummary = ToolCallText::pathOnly}});
    // The one entry here that sets confirmWhenRemote, and the one that sets no kind, which leaves
    // that field at its default.
    registry.add({.name = FileTools::deletePath,
                  .catalogue = {{70, FileTools::deletePath, "Delete file or folder", {{"path"}}, {"path"}}},
                  .offeredForProgramming = true,
                  .guard = ToolGuard::deletePath,
                  .confirmWhenRemote = true,
                  .handler = [path](const ToolCall& call) {
                      // Nothing is asked at this point: once the handler runs, the entry is
                      // removed at once, a folder with all it holds. Any check has to come before
                      // it.
                      return deletePath(str(call.args, path));
                  },
                  .presentation = {.cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Deleted ") + ToolCallText::fileName(args);
                                   },
                                   .summary = ToolCallText::pathOrName,
                                   .argumentSummary = ToolCallText::pathOnly}});
    // Only the pattern is required; a call may leave out the path.
    registry.add({.name = "glob_files",
                  .catalogue = {{160, "glob_files", "Find files by glob", {{"pattern"}, {"path"}}, {"pattern"}}},
                  .offeredForProgramming = true,
                  .handler = [](const ToolCall& call) {
                      return globFiles(str(call.args, QStringLiteral("pattern")), workingFolder(call.args, call.projectRoot), call.cancel);
                  },
                  .kind = ToolKind::nameSearch,
                  .presentation = {.cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       // Without a pattern the line starts "Searched files"; with
                                       // "*.h" it starts "Searched *.h".
                                       return QStringLiteral("Searched ") + ToolCallText::text(args, "pattern").value_or(QStringLiteral("files"))
                                           + ToolCallText::inPathLabel(args);
                                   },
                                   .argumentSummary = [](const QString&, const QJsonObject& args) -> QString {
                                       const std::optional<QString> pattern = ToolCallText::text(args, "pattern");
                                       // "*.h" gives "pattern: *.h". A call without a pattern
                                       // gives an empty string instead of a label with nothing
                                       // after it.
                                       return pattern ? QStringLiteral("pattern: ") + *pattern : QString();
                                   },
                                   .jobStatus = ToolJobStatus::searching}});
}

} // namespace ToolExecutor
