#include "services/cloud/CompanionRuntimeFolder.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CompanionRuntimeFolder {

QString path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return PathText::join(runtime, QStringLiteral("DUZIVE"));
    return PlatformPaths::applicationSupport();
}

bool ensure(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace CompanionRuntimeFolder
