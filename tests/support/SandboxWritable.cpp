/*
 * Gives record files one shared folder, so two callers using the same name get the same file.
 */
#include "support/SandboxWritable.h"

#include "platform/PathText.h"
#include "services/foundation/OwnStateFolders.h"

#include <QDir>

QString sandboxWritableFile(const QString& name)
{
    const QString folder = PathText::join(OwnStateFolders::agentCaches(), QStringLiteral("test-records"));
    QDir().mkpath(folder);
    return PathText::join(folder, name);
}
