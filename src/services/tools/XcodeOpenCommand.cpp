/*
 * Recognises a command that opens a quoted path in Xcode and turns that path into a folder. The
 * single-quoted form is tried before the double-quoted one, wherever each stands in the command;
 * an unquoted path matches neither and gives none.
 */
#include "services/tools/XcodeOpenCommand.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QRegularExpression>

namespace ToolExecutor {

std::optional<QString> xcodeFolderOpenedBy(const QString& command)
{
    static const QRegularExpression singleQuoted(QStringLiteral("open -a Xcode\\s+'([^']+)'"));
    // Without its closing quote the path runs to the end of the command.
    static const QRegularExpression doubleQuoted(QStringLiteral("open -a Xcode\\s+\"([^\"]+)"));
    for (const QRegularExpression* pattern : {&singleQuoted, &doubleQuoted}) {
        const QRegularExpressionMatch match = pattern->match(command);
        if (!match.hasMatch())
            continue;
        const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(match.captured(1));
        // '/work/Demo/Demo.xcodeproj' gives /work/Demo, while '/work/Demo' is returned as it is.
        return path.endsWith(QLatin1String(".xcodeproj")) ? PathText::parent(path) : path;
    }
    return std::nullopt;
}

} // namespace ToolExecutor
