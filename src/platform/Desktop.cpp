#include "platform/Desktop.h"

#include "platform/PlatformPaths.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace Desktop {

QString openTarget(const QString& pathOrUrl)
{
    if (pathOrUrl.trimmed().isEmpty())
        return {};
    // A scheme of two letters or more ("https:", "file:", "mailto:"); one letter and a
    // colon is no scheme on Linux but would be a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(pathOrUrl).hasMatch())
        return pathOrUrl;
    return QFileInfo(PlatformPaths::expandTilde(pathOrUrl)).absoluteFilePath();
}

bool open(const QString& pathOrUrl)
{
    const QString target = openTarget(pathOrUrl);
    const QString opener = Executables::find(QStringLiteral("xdg-open"));
    if (target.isEmpty() || opener.isEmpty())
        return false;
    // The one child that is not started through the process runner: the program that
    // opens the target belongs to the user and must outlive any run, time limit or
    // shutdown of ours, so it is started detached. It still reads nothing from the
    // terminal DUZIVE was started from.
    QProcess process;
    process.setProgram(opener);
    process.setArguments({target});
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace Desktop
