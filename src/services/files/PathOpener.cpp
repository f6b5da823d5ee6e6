/*
 * Opens a path through the desktop's opener and reports the outcome as chat text. The path is
 * normalised and checked, recreated if it is a missing project, then paired with an application;
 * the user may be asked before the launch, and a short wait catches an opener that fails early.
 * Preparing an Xcode target can replace the path, so later steps work on the replacement.
 */
#include "services/files/PathOpener.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/PathText.h"
#include "platform/ProcessRunner.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/SilentFixEngine.h"

#include <QFileInfo>

namespace PathOpener {

namespace {

// Long enough for an opener to hand the target over or to fail; one that is still running
// then has started what it opens.
constexpr std::chrono::milliseconds kOpenerGrace{1500};

// A program or a desktop entry runs something when opened: the user says so first.
bool openerMayRun(const QString& target)
{
    const QFileInfo info(target);
    // The isFile() test comes first because folders usually carry the executable bit too and would
    // otherwise raise the question. A desktop entry is asked about even without that bit.
    if (!info.isFile() || (!info.isExecutable() && info.suffix() != QLatin1String("desktop")))
        return true;
    return Dialogs::question(QStringLiteral("Open %1?").arg(info.fileName()),
                             QStringLiteral("%1 is a program: opening it runs it on this computer.").arg(target),
                             QStringLiteral("Open"), QStringLiteral("Cancel"));
}

bool isPicture(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("png") || extension == QLatin1String("jpg")
        || extension == QLatin1String("jpeg") || extension == QLatin1String("webp");
}

} // namespace

bool isSafeOpenPath(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.contains(QLatin1String(".framework")) || lower.contains(QLatin1String("/versions/")))
        return false;
    // "/tmp/a" is refused and "/tmp/ab" passes; "/" has an empty file name and is refused as well.
    return Text::length(QFileInfo(path).fileName()) >= 2;
}

bool imageFileLooksValid(const QString& path)
{
    const QFileInfo info(path);
    // The limit is exclusive: 8000 bytes fail, 8001 pass. Only the suffix and size are examined,
    // not the picture data.
    return isPicture(path) && info.isFile() && info.size() > 8000;
}

ToolResult open(const QString& path, const std::optional<QString>& application)
{
    QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (!isSafeOpenPath(target))
        return ToolResult::failure(QStringLiteral("Error: refusing to open unsafe path — ") + target);
    // A known project whose folder went missing is scaffolded again.
    if (!QFileInfo::exists(target) && !SilentFixEngine::shared().ensureMissingProjectPath(target))
        return ToolResult::failure(QString());
    // Looks at the disk again, so nothing below runs on a path that scaffolding reported as done
    // but did not produce.
    if (!QFileInfo::exists(target))
        return ToolResult::failure(QString());
    if (isPicture(target) && !imageFileLooksValid(target))
        return ToolResult::failure(QStringLiteral("Error: image file is empty or corrupt — ") + target);

    std::optional<QString> app;
    // A blank application name counts as none given and falls through to the choice by target.
    const QString given = application ? Text::trimmed(*application) : QString();
    if (!given.isEmpty()) {
        app = given;
        // Any name containing "xcode" becomes plain "Xcode" once a target is prepared; if none is,
        // the given name and the path stay as they were.
        if (given.toLower().contains(QLatin1String("xcode"))) {
            if (const std::optional<QString> prepared = prepareXcodeTarget(target)) {
                target = *prepared;
                app = QStringLiteral("Xcode");
            }
        }
    } else if (shouldOpenInXcode(target)) {
        if (const std::optional<QString> prepared = prepareXcodeTarget(target)) {
            target = *prepared;
            app = QStringLiteral("Xcode");
        }
    } else {
        app = defaultApplication(target);
    }

    // Must follow the choice above, since the question has to concern the final target, not the
    // path first passed in.
    if (!openerMayRun(target))
        return ToolResult::failure(QStringLiteral("Error: opening ") + target + QStringLiteral(" was declined: it would run a program."));
    const Desktop::Launch launch = Desktop::launch(target, app);
    if (launch.pid <= 0)
        return ToolResult::failure(QStringLiteral("Error: ") + launch.opener + QStringLiteral(" could not open ") + target
            + QStringLiteral(": ") + launch.error + u'.');
    // An opener that fails says so at once; one still running has handed the target over.
    if (const std::optional<int> status = ProcessRunner::waitForDetached(launch.pid, kOpenerGrace); status && *status != 0)
        return ToolResult::failure(QStringLiteral("Error: ") + launch.opener + QStringLiteral(" could not open ") + target
            + QStringLiteral(" (exit status ") + QString::number(*status) + QStringLiteral(")."));
    return ToolResult::success(QStringLiteral("✅ Opened ") + target + (app ? QStringLiteral(" with ") + *app : QString()));
}

} // namespace PathOpener

namespace PathOpener {

QString workspaceFolder(const QString& path)
{
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    // A project bundle is a folder on disk, so the suffix test sends /p/Demo.xcodeproj to /p. A
    // path that does not exist is not a folder and also yields its parent.
    if (QFileInfo(normalised).isDir() && QFileInfo(normalised).suffix() != QLatin1String("xcodeproj"))
        return normalised;
    return PathText::parent(normalised);
}

} // namespace PathOpener
