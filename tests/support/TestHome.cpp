#include "support/TestHome.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

const QByteArray kUnset("\0unset", 6);

// Each variable and the folder under the root it points at.
const std::pair<const char*, const char*> kFolders[] = {
    {"HOME", "home"},           {"XDG_DATA_HOME", "data"},   {"XDG_CONFIG_HOME", "config"},
    {"XDG_STATE_HOME", "state"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"},
};

} // namespace

void pointHomeAt(const QString& root)
{
    for (const auto& [name, folder] : kFolders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(folder);
        QDir().mkpath(path);
        // The runtime folder is owner-only, as the session's is.
        if (qstrcmp(name, "XDG_RUNTIME_DIR") == 0)
            ::chmod(QFile::encodeName(path).constData(), 0700);
        qputenv(name, QFile::encodeName(path));
    }
}

TestHome::TestHome()
    : m_savedCurrentDir(QDir::currentPath())
{
    for (const auto& entry : kFolders) {
        const char* name = entry.first;
        m_savedEnv[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : kUnset;
    }
    // Read before the variables move, so that the defaults file of an enclosing home (or
    // of the process) comes back afterwards.
    m_savedDefaultsFile = UserDefaults::standard().filePath();
    m_savedSecretStore = SecretStore::backend();
    pointHomeAt(root());
    UserDefaults::setStandardFilePath(defaultsFile());
    SecretStore::install(SecretStore::makeMemoryStore());
    // The install layout is read from the defaults once and kept for the process: one
    // read in another home would place this home's projects in that one's folders.
    DuziveInstallLayout::resetForTesting();
}

TestHome::~TestHome()
{
    // Chats saved in this home are written on the pool: they land before the home goes.
    ChatSessionStore::flush();
    QDir::setCurrent(m_savedCurrentDir);
    SecretStore::install(std::move(m_savedSecretStore));
    for (const auto& [name, value] : m_savedEnv) {
        if (value == kUnset)
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    UserDefaults::setStandardFilePath(m_savedDefaultsFile);
    // Work this home's test left behind (a chat lock's folder repair on the pool) may
    // have read its layout after the test let go of it; it must not outlive the home.
    DuziveInstallLayout::resetForTesting();
}

QString TestHome::root() const { return m_dir.path(); }
QString TestHome::home() const { return path(QStringLiteral("home")); }
QString TestHome::dataHome() const { return path(QStringLiteral("data")); }
QString TestHome::configHome() const { return path(QStringLiteral("config")); }
QString TestHome::stateHome() const { return path(QStringLiteral("state")); }
QString TestHome::cacheHome() const { return path(QStringLiteral("cache")); }
QString TestHome::defaultsFile() const { return path(QStringLiteral("config/DUZIVE/defaults.json")); }
QString TestHome::path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

bool writeTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

int fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}
