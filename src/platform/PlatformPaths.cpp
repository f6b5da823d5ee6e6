#include "platform/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kAppFolder = QStringLiteral("DUZIVE");

// An XDG base directory: the variable when it holds an absolute path (relative ones are
// invalid and ignored), else the default under the home folder.
QString xdgBase(const char* variable, const QString& defaultUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return PlatformPaths::home() + QLatin1Char('/') + defaultUnderHome;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a line such as XDG_DOCUMENTS_DIR="$HOME/Docs".
QString userDirsDocuments()
{
    QFile file(xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression line(QStringLiteral(R"(^\s*XDG_DOCUMENTS_DIR\s*=\s*"([^"]*)\"\s*$)"));
    while (!file.atEnd()) {
        const auto match = line.match(QString::fromUtf8(file.readLine()).trimmed());
        if (!match.hasMatch())
            continue;
        QString value = match.captured(1);
        if (value.startsWith(QLatin1String("$HOME")))
            value = PlatformPaths::home() + value.mid(5);
        if (QDir::isAbsolutePath(value))
            return QDir::cleanPath(value);
    }
    return {};
}

} // namespace

namespace PlatformPaths {

QString home()
{
    const QString value = qEnvironmentVariable("HOME");
    return value.isEmpty() ? QDir::homePath() : QDir::cleanPath(value);
}

QString applicationSupport()
{
    return xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1Char('/') + kAppFolder;
}

QString config()
{
    return xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QLatin1Char('/') + kAppFolder;
}

QString state()
{
    return xdgBase("XDG_STATE_HOME", QStringLiteral(".local/state")) + QLatin1Char('/') + kAppFolder;
}

QString logs()
{
    return state() + QStringLiteral("/Logs");
}

QString cache()
{
    return xdgBase("XDG_CACHE_HOME", QStringLiteral(".cache")) + QLatin1Char('/') + kAppFolder;
}

QString runtime()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder + QStringLiteral("/DUZIVE");
}

QString documents()
{
    const QString configured = userDirsDocuments();
    return configured.isEmpty() ? home() + QStringLiteral("/Documents") : configured;
}

QString expandTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return home();
    if (path.startsWith(QLatin1String("~/")))
        return home() + path.mid(1);
    return path;
}

} // namespace PlatformPaths

namespace Executables {

namespace {

QString executableAt(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

} // namespace

QString find(const QString& name)
{
    return find(name, qEnvironmentVariable("PATH"));
}

QString find(const QString& name, const QString& searchPath)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/')))
        return executableAt(PlatformPaths::expandTilde(name));
    QStringList folders = searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/opt/homebrew/bin") << QStringLiteral("/usr/local/bin");
    for (const QString& folder : folders) {
        // A relative PATH entry would make the answer depend on the current folder.
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString found = executableAt(folder + QLatin1Char('/') + name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace Executables
