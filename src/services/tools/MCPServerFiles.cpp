/*
 * Turns a server's command line into file names, then into digests or an answer about write
 * access. Both ways start from the same candidate names, made absolute against the working folder:
 * one keeps the files that count as runnable and hashes them, the other keeps the existing paths
 * and asks AgentWritablePath about them. Digests stay in a process-wide cache behind one mutex, so
 * checking an unchanged file again costs an open and an fstat, not a full read.
 */
#include "services/tools/MCPServerFiles.h"

#include "platform/Crypto.h"
#include "services/foundation/AgentWritablePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>
#include <sys/stat.h>

namespace MCPServerFiles {

namespace {

// What interpreters are handed as their program.
const char* const kScriptExtensions[] = {"js",  "mjs", "cjs", "ts",  "mts", "cts", "jsx", "tsx", "py", "pyc",
                                         "pyz", "rb",  "pl",  "pm",  "php", "lua", "sh",  "bash", "zsh", "jar",
                                         "wasm"};

QString absolute(const QString& path)
{
    // cleanPath works on the text alone: "/w/./a/../b.js" becomes "/w/b.js" without a look at the
    // disk, so a link keeps its own name.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// The command is a file path as written (MCPClient runs a bare name from the working
// folder, never from PATH); each argument and each option's value after "=".
QStringList candidates(const MCPClient::ServerConfig& server)
{
    QStringList names{server.command.contains(QLatin1Char('/')) ? server.command : QStringLiteral("./") + server.command};
    for (const QString& argument : server.args) {
        if (argument.isEmpty())
            continue;
        names << argument;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // "--entry=/a/b.js" yields the whole text and "/a/b.js"; "--entry=" and "entry=/a/b.js"
        // yield only themselves.
        if (argument.startsWith(QLatin1Char('-')) && equals > 0 && equals + 1 < argument.size())
            names << argument.mid(equals + 1);
    }
    return names;
}

bool isScript(const QFileInfo& info)
{
    // The executable bit is enough, whatever the extension; without it "a.min.JS" still counts
    // through its last suffix, "js".
    if (info.isExecutable())
        return true;
    const QString suffix = info.suffix().toLower();
    for (const char* extension : kScriptExtensions) {
        if (suffix == QLatin1String(extension))
            return true;
    }
    return false;
}

// Digests by file identity and change time: a program as large as node is read once
// until it changes. The change time cannot be set back by a program, unlike the
// modification time.
struct Known {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    timespec modified{};
    QString digest;
};

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, Known>& cache()
{
    static QHash<QString, Known> known;
    return known;
}

bool same(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

QString digestOf(const QString& path)
{
    QFile file(path);
    struct stat status {};
    // fstat asks the opened handle, not the path, so the identity belongs to the file being read
    // even if the path is replaced meanwhile.
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    {
        const std::lock_guard lock(cacheMutex());
        const auto found = cache().constFind(path);
        if (found != cache().constEnd() && found->device == status.st_dev && found->inode == status.st_ino
            && found->size == status.st_size && same(found->changed, status.st_ctim)
            && same(found->modified, status.st_mtim))
            return found->digest;
    }
    QByteArray content;
    // An empty file is not mapped; it gets the digest of empty content, which differs from the
    // empty text returned for an unreadable one.
    if (status.st_size > 0) {
        uchar* mapped = file.map(0, status.st_size);
        // fromRawData does not copy: the mapping has to last until the hash is done, and it does,
        // since `file` lives to the end of the function.
        content = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(status.st_size))
                         : file.readAll();
    }
    const QString digest = QString::fromLatin1(Crypto::sha256(content).toHex());
    // The lock is not held while hashing, so two threads may hash the same file at once; the later
    // insert replaces the earlier.
    const std::lock_guard lock(cacheMutex());
    cache().insert(path, Known{status.st_dev, status.st_ino, status.st_size, status.st_ctim, status.st_mtim, digest});
    return digest;
}

} // namespace

QStringList runFiles(const MCPClient::ServerConfig& server)
{
    QStringList files;
    for (const QString& name : candidates(server)) {
        const QString path = absolute(name);
        const QFileInfo info(path);
        if (info.isFile() && isScript(info) && !files.contains(path))
            files << path;
    }
    return files;
}

QMap<QString, QString> digests(const MCPClient::ServerConfig& server)
{
    QMap<QString, QString> result;
    for (const QString& file : runFiles(server))
        result.insert(file, digestOf(file));
    return result;
}

QStringList namedPaths(const MCPClient::ServerConfig& server)
{
    QStringList paths;
    for (const QString& name : candidates(server)) {
        const QString path = absolute(name);
        // exists() follows links and is false for a dangling one; isSymLink() keeps that path in
        // the list.
        if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && !paths.contains(path))
            paths << path;
    }
    return paths;
}

bool agentCanWriteAny(const MCPClient::ServerConfig& server)
{
    for (const QString& path : namedPaths(server)) {
        if (AgentWritablePath::agentCanWrite(path))
            return true;
    }
    return false;
}

} // namespace MCPServerFiles
