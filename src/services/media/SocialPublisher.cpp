/*
 * Answers a publish request with a refusal text and, when the named file exists, also queues
 * showing it in the file manager.
 */
#include "services/media/SocialPublisher.h"

#include "platform/Desktop.h"
#include "platform/Text.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace SocialPublisher {

QString blockedLocalOnlyMessage(const QString& videoPath)
{
    const QString trimmed = Text::trimmed(videoPath);
    // Blank input stays empty instead of being normalised, and so takes the same answer as a file
    // that does not exist.
    const QString path = trimmed.isEmpty() ? QString() : WorkspaceBoundaryGuard::normalizeWorkspacePath(trimmed);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QStringLiteral("❌ Social upload disabled — DUZIVE saves photos and videos locally ")
            + PlatformWords::onThisMachine() + QStringLiteral(" only.");
    // The file manager's answer arrives through an event loop, which the main thread runs.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [path] { Desktop::reveal(path); }, Qt::QueuedConnection);
    // The text is returned without waiting for the file manager; the queued call holds its own
    // copy of the path.
    return QStringLiteral("❌ Social upload disabled — DUZIVE saves media locally only (no YouTube, Facebook, or "
                          "X).\nYour file stays ")
        + PlatformWords::onThisMachine() + QStringLiteral(" → ") + path;
}

} // namespace SocialPublisher
