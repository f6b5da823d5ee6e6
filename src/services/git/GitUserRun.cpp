/*
 * Decides whether a git command may run with the user's own rights, and runs it if so. The
 * configuration is read first, in the sandbox, together with the repository's folders. A judge
 * then goes through its entries for programs and for push addresses the agent could have set up,
 * and picks the folder hooks may come from. The outcome is a verdict that the caller gets from
 * check() and hands to run(), which either returns the refusal or starts the command with that
 * hooks folder.
 */
#include "services/git/GitUserRun.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/Text.h"
#include "services/foundation/AgentWritablePath.h"
#include "services/git/GitConfigListing.h"
#include "services/git/GitProgramKeys.h"
#include "services/git/GitService.h"
#include "services/tools/LoginShell.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace GitUserRun {

namespace {

using GitConfigListing::Entry;

constexpr std::chrono::milliseconds kReadLimit{60'000};
const QString kNoHooks = QStringLiteral("/dev/null");
const QString kRefusalStart = QStringLiteral("Error: DUZIVE did not run this with your rights. ");

// What git would read in the folder: the repository's common git folder and work tree
// (empty outside a repository) and the configuration listing.
struct Reading {
    QString commonDir;
    QString topLevel;
    QString listing;
    QString error; // set when it could not be read
};

// The marker ahead of the fields: whatever the user's login profile prints comes before
// it. The fields end with NUL, which no path or value holds, so none can shift another.
const QString kListingMarker = QStringLiteral("duzive-git-config");

// Gets both folders and the listing from a single shell run. Each failure ends in `error` being
// set, which check() turns into a refusal, so an unread configuration never counts as an empty
// one.
Reading readConfiguration(const QString& folder, const CancelToken* cancel)
{
    // Outside a repository the two inner commands print nothing and their fields stay empty, yet
    // printf succeeds and the listing still follows. The exit status is then that of git config.
    // The marker has to begin with something other than an octal digit, because printf would read
    // such a digit as part of the "\0" before it.
    const QString command = QStringLiteral(
        "printf '\\0%1\\0%s\\0%s\\0' \"$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null)\" "
        "\"$(git rev-parse --show-toplevel 2>/dev/null)\" && git config --list --show-origin --show-scope -z")
                                .arg(kListingMarker);
    ProcessRunner::Options options;
    options.executable = ToolExecutor::loginShell();
    options.arguments = ToolExecutor::loginShellArguments(command);
    options.workingDirectory = folder;
    options.environment = ToolExecutor::loginShellEnvironment();
    // Error output is kept apart so that a warning cannot land among the NUL-separated fields; it
    // also supplies the text for a failure.
    options.mergeErrors = false;
    options.timeLimit = kReadLimit;
    options.cancel = cancel;
    Reading reading;
    // Read as the agent's commands are: in the sandbox wherever the agent writes.
    QString refused;
    // The handle stays in this variable until the function returns, and so outlives the run below.
    const std::shared_ptr<void> sandbox = ToolExecutor::confine(options, refused);
    if (!refused.isEmpty()) {
        reading.error = refused;
        return reading;
    }
    const ProcessRunner::Result result = ProcessRunner::run(options);
    // Output that is not valid UTF-8 counts as a failure too: a path changed by decoding would be
    // judged as a different path from the one git uses.
    if (result.ending != ProcessRunner::Ending::Exited || result.exitCode != 0 || result.invalidUtf8) {
        const QString said = Text::trimmed(result.errorOutput.isEmpty() ? result.error : result.errorOutput);
        reading.error = said.isEmpty() ? QStringLiteral("git ended with status %1").arg(result.exitCode) : said;
        return reading;
    }
    const QString marker = QChar(0) + kListingMarker + QChar(0);
    // Each search starts where the one before ended, and -1 is handed on, so one test of the last
    // position covers a missing marker and both missing fields.
    const qsizetype start = result.output.indexOf(marker);
    const qsizetype afterCommon = start < 0 ? -1 : result.output.indexOf(QChar(0), start + marker.size());
    const qsizetype afterTop = afterCommon < 0 ? -1 : result.output.indexOf(QChar(0), afterCommon + 1);
    if (afterTop < 0) {
        reading.error = QStringLiteral("git printed no configuration");
        return reading;
    }
    // The marker with its two NULs is 19 characters long. With it at 0, a common folder "/r/.git"
    // fills 19 to 25 and its NUL is at 26, the work tree "/r" fills 27 and 28 with its NUL at 29,
    // and the listing begins at 30.
    reading.commonDir = result.output.mid(start + marker.size(), afterCommon - start - marker.size());
    reading.topLevel = result.output.mid(afterCommon + 1, afterTop - afterCommon - 1);
    reading.listing = result.output.mid(afterTop + 1);
    return reading;
}

// Judges one reading of the configuration for one project folder. It starts no process and changes
// nothing of its own after construction, so a changed configuration needs a new reading and a new
// object.
class Judge {
public:
    Judge(QString project, Reading reading)
        : m_project(std::move(project)), m_reading(std::move(reading)),
          m_entries(GitConfigListing::parse(m_reading.listing))
    {
    }

    Verdict verdict() const
    {
        Verdict verdict;
        if (std::optional<QString> refusal = programRefusal())
            verdict.refusal = refusal;
        else if (std::optional<QString> remote = remoteRefusal())
            verdict.refusal = remote;
        // Hooks are decided for a refused command as well, though run() returns the refusal before
        // it looks at the hooks folder.
        decideHooks(verdict);
        return verdict;
    }

private:
    // A path of the listing as the file system knows it: relative ones are the
    // repository's, below its work tree.
    QString absolute(const QString& path) const
    {
        if (QDir::isAbsolutePath(path))
            return QDir::cleanPath(path);
        // Without a work tree, as in a bare repository, the project folder is the base. With the
        // work tree "/r", ".git/config" becomes "/r/.git/config".
        const QString base = m_reading.topLevel.isEmpty() ? m_project : m_reading.topLevel;
        return QDir::cleanPath(QDir(base).absoluteFilePath(path));
    }

    // The user's own files: the command line's settings (DUZIVE's and the user's
    // environment's), and the system and global files outside the agent's reach. A
    // repository's own configuration is never trusted: the agent can have made it.
    bool trusted(const Entry& entry) const
    {
        if (entry.scope == QLatin1String("command"))
            return true;
        if (entry.scope != QLatin1String("system") && entry.scope != QLatin1String("global"))
            return false;
        const QString file = GitConfigListing::originFile(entry);
        // An entry whose origin is not a file, or is a relative path, does not pass, since there
        // is no fixed place to judge.
        return !file.isEmpty() && QDir::isAbsolutePath(file) && !AgentWritablePath::agentCanWrite(file, m_project);
    }

    QString shownOrigin(const Entry& entry) const
    {
        const QString file = GitConfigListing::originFile(entry);
        return file.isEmpty() ? entry.origin : absolute(file);
    }

    std::optional<QString> programRefusal() const
    {
        // Every entry is looked at, even one that a later entry overrides: some keys, such as
        // credential.helper, add up instead of replacing each other. The first entry that fails
        // gives the refusal.
        for (const Entry& entry : m_entries) {
            if (!GitProgramKeys::namesProgram(entry.key, entry.value) || trusted(entry))
                continue;
            const QString file = GitConfigListing::originFile(entry);
            // The first reason is for a file the agent can write, the second for the rest, such as
            // a local setting whose file lies elsewhere.
            const QString why = !file.isEmpty() && AgentWritablePath::agentCanWrite(absolute(file), m_project)
                ? QStringLiteral("that file lies where the agent can write")
                : QStringLiteral("that is the configuration of a repository in the agent's folder");
            return kRefusalStart
                + QStringLiteral("The git setting `%1` in %2 names a program, and %3, so the agent could have put it "
                                 "there. Move the setting to your global git configuration (~/.gitconfig), or run the "
                                 "command yourself in a terminal.")
                      .arg(entry.key, shownOrigin(entry), why);
        }
        return std::nullopt;
    }

    // The address git would reach for `address` after the rewrites of url.<base>.insteadOf
    // (and pushInsteadOf first, for a push to a remote's url): the longest prefix wins.
    QString rewritten(const QString& address, bool forPush) const
    {
        // The variable comes with its leading dot, so ".insteadof" does not also match a key
        // ending in ".pushinsteadof". For the key "url./srv/git/.insteadof" with the value
        // "work:", the base is the 9 characters "/srv/git/", and "work:app" becomes
        // "/srv/git/app".
        const auto rewrite = [&](const char* variable) -> std::optional<QString> {
            qsizetype longest = -1;
            QString base;
            for (const Entry& entry : m_entries) {
                if (!entry.key.startsWith(QLatin1String("url.")) || !entry.key.endsWith(QLatin1String(variable)))
                    continue;
                // The comparison is strict, so the first of several equally long prefixes is kept.
                if (entry.value.size() > longest && address.startsWith(entry.value)) {
                    longest = entry.value.size();
                    base = entry.key.mid(4, entry.key.size() - 4 - qsizetype(qstrlen(variable)));
                }
            }
            if (longest < 0)
                return std::nullopt;
            return base + address.mid(longest);
        };
        if (forPush) {
            if (std::optional<QString> pushed = rewrite(".pushinsteadof"))
                return *pushed;
        }
        return rewrite(".insteadof").value_or(address);
    }

    // The folder of a local address: a path or a file:// address; none for any other.
    QString localFolder(const QString& address) const
    {
        if (GitProgramKeys::namesRemoteHelper(address))
            return {};
        QString path;
        if (address.startsWith(QLatin1String("file://"))) {
            path = address.mid(7);
            if (!path.startsWith(QLatin1Char('/'))) {
                const qsizetype slash = path.indexOf(QLatin1Char('/'));
                path = slash < 0 ? QString() : path.mid(slash);
            }
            path = QUrl::fromPercentEncoding(path.toUtf8());
        } else if (address.contains(QLatin1String("://"))) {
            return {};
        } else {
            // git's rule: a colon before the first slash is ssh's "host:path".
            const qsizetype colon = address.indexOf(QLatin1Char(':'));
            const qsizetype slash = address.indexOf(QLatin1Char('/'));
            // "git@host:app" has its colon at 8 and no slash, so it is an ssh address. "./a:b" has
            // its slash first and is a path.
            if (colon >= 0 && (slash < 0 || colon < slash))
                return {};
            path = address;
        }
        return path.isEmpty() ? QString() : absolute(path);
    }

    std::optional<QString> remoteRefusal() const
    {
        // Every address a push could go to: each remote's push addresses, and a branch's
        // or the default push remote given as an address instead of a remote's name.
        QHash<QString, QStringList> urls;
        QHash<QString, QStringList> pushUrls;
        QStringList named;
        for (const Entry& entry : m_entries) {
            const qsizetype last = entry.key.lastIndexOf(QLatin1Char('.'));
            // The last dot ends the remote's name, which may hold dots itself. In
            // "remote.origin.url" it is at 13, which gives the 6 characters "origin"; in
            // "remote.pushdefault" it is at 6, so that key is not taken for a remote.
            if (entry.key.startsWith(QLatin1String("remote.")) && last > 7) {
                const QString remote = entry.key.mid(7, last - 7);
                const QStringView variable = QStringView(entry.key).mid(last + 1);
                if (variable == u"url")
                    urls[remote] << entry.value;
                else if (variable == u"pushurl")
                    pushUrls[remote] << entry.value;
            }
            if ((entry.key.startsWith(QLatin1String("branch."))
                 && (entry.key.endsWith(QLatin1String(".remote")) || entry.key.endsWith(QLatin1String(".pushremote"))))
                || entry.key == QLatin1String("remote.pushdefault"))
                named << entry.value;
        }
        QStringList addresses;
        for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
            // git pushes to the pushurl addresses of a remote that has some and leaves its url for
            // fetching, so that url is not judged.
            if (pushUrls.contains(it.key()))
                continue;
            for (const QString& url : it.value())
                addresses << rewritten(url, true);
        }
        for (const QStringList& list : pushUrls) {
            // git does not apply pushInsteadOf to an explicit pushurl, hence false here; the plain
            // insteadOf rewrite still counts.
            for (const QString& url : list)
                addresses << rewritten(url, false);
        }
        for (const QString& name : named) {
            // A value that matches a remote found above is a name whose addresses are already in
            // the list; any other is taken as an address.
            if (!name.isEmpty() && !urls.contains(name) && !pushUrls.contains(name))
                addresses << rewritten(name, true);
        }
        // One local address within the agent's reach is enough to refuse, whichever remote the
        // command itself names. The hashes have no fixed order, so with several such remotes the
        // one shown can differ between runs.
        for (const QString& address : addresses) {
            const QString folder = localFolder(address);
            if (folder.isEmpty() || !AgentWritablePath::agentCanWrite(folder, m_project))
                continue;
            return kRefusalStart
                + QStringLiteral("The remote %1 is a repository on this computer at %2, where the agent can write: the "
                                 "push would run its hooks and read its configuration with your rights. Push to a "
                                 "remote outside the agent's folders, or run the push yourself in a terminal.")
                      .arg(address, folder);
        }
        return std::nullopt;
    }

    // Hooks come from a folder the trusted configuration names that the agent cannot
    // write, never from the repository itself.
    void decideHooks(Verdict& verdict) const
    {
        const Entry* configured = nullptr;
        for (const Entry& entry : m_entries) {
            // The last entry stays, as git lets a later value override an earlier one. The pointer
            // leads into m_entries, which does not change during the call.
            if (entry.key == QLatin1String("core.hookspath"))
                configured = &entry;
        }
        QString folder;
        if (configured) {
            folder = absolute(PlatformPaths::expandTilde(configured->value));
            // The raw value is tested for being absolute, because `folder` always is after
            // absolute(): a relative setting would lead into the repository. A setting that fails
            // here does not fall back to the repository's own hooks folder.
            if (trusted(*configured) && QDir::isAbsolutePath(PlatformPaths::expandTilde(configured->value))
                && !AgentWritablePath::agentCanWrite(folder, m_project)) {
                verdict.hooksFolder = folder;
                return;
            }
        } else if (!m_reading.commonDir.isEmpty()) {
            // Linked work trees share the hooks of the common folder, so that one is used and not
            // the folder of a single work tree.
            folder = PathText::join(absolute(m_reading.commonDir), QStringLiteral("hooks"));
            if (!AgentWritablePath::agentCanWrite(folder, m_project)) {
                verdict.hooksFolder = folder;
                return;
            }
        }
        // The verdict keeps its initial hooks folder here. The note is written only if there is
        // something that would have run.
        if (!folder.isEmpty() && holdsHooks(folder)) {
            verdict.hooksNote = QStringLiteral("[git] The hooks in %1 were not run for this: they lie where the agent "
                                               "can write, and would have run with your rights.")
                                    .arg(folder);
        }
    }

    static bool holdsHooks(const QString& folder)
    {
        // A hooks folder holds a few dozen files; no more are looked at.
        constexpr int kLooked = 200;
        // git runs only hooks that are executable, and the ".sample" files it puts into new
        // repositories are not hooks. A folder that does not exist has no entries and gives false.
        QDirIterator entries(folder, QDir::Files | QDir::Executable);
        for (int looked = 0; entries.hasNext() && looked < kLooked; ++looked) {
            if (!entries.next().endsWith(QLatin1String(".sample")))
                return true;
        }
        return false;
    }

    // Members are initialised in the order they are declared: m_entries is parsed from m_reading,
    // so it has to stay below it.
    QString m_project;
    Reading m_reading;
    QList<Entry> m_entries;
};

} // namespace

Verdict check(const QString& folder, const CancelToken* cancel)
{
    // The cleaned path is both the folder git is asked in and the project the paths are judged
    // against.
    const QString project = QDir::cleanPath(folder);
    Reading reading = readConfiguration(project, cancel);
    if (!reading.error.isEmpty()) {
        Verdict verdict;
        verdict.refusal = kRefusalStart
            + QStringLiteral("Its git configuration could not be read to check it first (%1). Run the command "
                             "yourself in a terminal.")
                  .arg(reading.error);
        return verdict;
    }
    return Judge(project, std::move(reading)).verdict();
}

// The configuration is not read again here, so the verdict must come from check() for this same
// folder, taken shortly before. A refusal is returned in place of the command's output; hooksNote
// is not added to it and is left to the caller.
QString run(const Verdict& verdict, const QString& command, const QString& folder, const CancelToken* cancel)
{
    if (verdict.refusal)
        return *verdict.refusal;
    return ToolExecutor::runTerminalAsUser(GitService::userCommand(command, verdict.hooksFolder), folder, cancel);
}

} // namespace GitUserRun
