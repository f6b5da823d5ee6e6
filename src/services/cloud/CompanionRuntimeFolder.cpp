#include "services/cloud/CompanionRuntimeFolder.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CompanionRuntimeFolder {

QString path()
{
    const QString runtime = PlatformPaths::runtime();
    return runtime.isEmpty() ? PlatformPaths::applicationSupport() : runtime;
}

bool ensure(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace CompanionRuntimeFolder
