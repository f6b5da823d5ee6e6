#include "support/TestHome.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

const QByteArray kUnset("\0unset", 6);

const char* const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                  "XDG_CACHE_HOME"};

} // namespace

TestHome::TestHome()
    : m_savedCurrentDir(QDir::currentPath())
{
    for (const char* name : kVariables)
        m_savedEnv[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : kUnset;
    const std::pair<const char*, QString> folders[] = {
        {"HOME", home()}, {"XDG_DATA_HOME", dataHome()}, {"XDG_CONFIG_HOME", configHome()},
        {"XDG_STATE_HOME", stateHome()}, {"XDG_CACHE_HOME", cacheHome()}};
    for (const auto& [name, folder] : folders) {
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
    UserDefaults::setStandardFilePath(defaultsFile());
    SecretStore::install(SecretStore::makeMemoryStore());
}

TestHome::~TestHome()
{
    QDir::setCurrent(m_savedCurrentDir);
    SecretStore::install(nullptr);
    for (const auto& [name, value] : m_savedEnv) {
        if (value == kUnset)
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    UserDefaults::setStandardFilePath({});
}

QString TestHome::root() const { return m_dir.path(); }
QString TestHome::home() const { return path(QStringLiteral("home")); }
QString TestHome::dataHome() const { return path(QStringLiteral("data")); }
QString TestHome::configHome() const { return path(QStringLiteral("config")); }
QString TestHome::stateHome() const { return path(QStringLiteral("state")); }
QString TestHome::cacheHome() const { return path(QStringLiteral("cache")); }
QString TestHome::defaultsFile() const { return path(QStringLiteral("config/DUZIVE/defaults.json")); }
QString TestHome::path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

int fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}
