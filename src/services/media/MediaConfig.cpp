/*
 * Resolves the media settings on each call: a stored value wins, otherwise a default is built from
 * the install layout, the local-network host or a fixed voice. The two library folders are derived
 * from outputDir(), so changing that one setting moves both.
 */
#include "services/media/MediaConfig.h"

#include "platform/PathText.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>

namespace MediaConfig {

namespace {

QString mediaLanServerURL(int port)
{
    return QStringLiteral("http://") + AIClient::lanHostAddress() + QLatin1Char(':') + QString::number(port);
}

QString mediaLibrarySection(const QString& name)
{
    // The parent is looked up anew each time, so the folder is created under the output folder in
    // force now.
    const QString dir = PathText::join(outputDir(), name);
    QDir().mkpath(dir);
    return dir;
}

} // namespace

QString outputDir()
{
    QString dir = outputDirSetting.stored().value_or(QString());
    if (dir.isEmpty())
        dir = PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("media"));
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(dir);
}

QString sdWebUIURL()
{
    // value_or() takes a finished argument, so the host address is looked up even when a stored
    // URL wins.
    return sdWebUIURLSetting.stored().value_or(mediaLanServerURL(7860));
}

QString comfyUIURL()
{
    return comfyUIURLSetting.stored().value_or(mediaLanServerURL(8188));
}

QString elevenLabsVoiceId()
{
    return elevenLabsVoiceIdSetting.stored().value_or(QStringLiteral("45p21Ojl7AiiUv2gmOBU"));
}

QString normalDir()
{
    return mediaLibrarySection(QStringLiteral("Normal"));
}

QString adultDir()
{
    return mediaLibrarySection(QStringLiteral("Adult"));
}

} // namespace MediaConfig
