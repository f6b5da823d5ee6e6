/*
 * Runs git through the shell runner and turns its text output into branch names, changed paths and
 * line counts. The reading functions all pass through one helper that puts fixed settings ahead of
 * the command and yields empty text when the run fails. The rows of the status come from one git
 * listing and their counts from others, joined by path. Since git may quote a path in its output,
 * pathOnDisk turns it back before a path is used on disk.
 */
#include "services/git/GitService.h"

#include "platform/Dialogs.h"
#include "platform/PathText.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/tools/RunnerOutput.h"
#include "services/foundation/SafetyGate.h"
#include "services/tools/ShellRunner.h"

#include <QFile>
#include <QRegularExpression>

namespace GitService {

namespace {

// The semicolon lets the second listing run when the first fails, as it does in a repository
// without a commit, where HEAD names nothing yet.
const QString kNumstat =
    QStringLiteral("git diff --numstat HEAD 2>/dev/null; git diff --numstat --cached 2>/dev/null");

// Settings given to every git of a command line, ahead of the repository's own
// (git reads GIT_CONFIG_COUNT as if they were "-c" options).
QString configured(const QList<std::pair<QString, QString>>& settings, const QString& command)
{
    // Exported rather than set for one command, so that every git in a line joined with ";", "||"
    // or a pipe gets the settings. The count must equal the number of key and value pairs,
    // numbered from 0, or git reports an error.
    QString prefix = QStringLiteral("export GIT_CONFIG_COUNT=") + QString::number(settings.size());
    for (qsizetype i = 0; i < settings.size(); ++i) {
        // The index fills both %1 first. Key and value then go in with one call, so a "%" followed
        // by a digit inside a value is not taken for a place to fill. Only the value is quoted, so
        // a key must be plain shell text.
        prefix += QStringLiteral(" GIT_CONFIG_KEY_%1=%2 GIT_CONFIG_VALUE_%1=%3")
                      .arg(i)
                      .arg(settings[i].first, Shell::quote(settings[i].second));
    }
    return prefix + QStringLiteral("; ") + command;
}

// A runner that could not start git (its sandbox, a time-out, a stop) reads as no output,
// as a failing git does: its "Error: ..." is no branch name and no changed path.
QString git(const QString& command, const QString& folder, const CancelToken* cancel)
{
    const ToolResult run = ToolExecutor::runTerminalResult(readingCommand(command), folder, cancel);
    return run.ok ? RunnerOutput::commandText(run.text) : QString();
}

QStringList nonEmptyLines(const QString& text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Text that is no number counts as 0; git prints "-" instead of both counts for a binary file.
int wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// The line count as `wc -l` gives it: the number of line feeds, read in pieces so that
// a large file costs no memory.
int lineFeeds(const QString& path)
{
    // A last line without a line feed is not counted: "a\nb" gives 1. A file that cannot be opened
    // gives 0.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = file.read(buffer, sizeof buffer);
        // Zero is the end of the file and a negative value a read error; both return what was
        // counted so far.
        if (read <= 0)
            return count;
        count += int(std::count(buffer, buffer + read, '\n'));
    }
}

} // namespace

QString readingCommand(const QString& command)
{
    // "/dev/null" is no folder: git finds no hook in it. A read takes no optional lock, so
    // a status never rewrites the index: the Changes panel watches the git folder and
    // would take its own read for a change.
    return QStringLiteral("export GIT_OPTIONAL_LOCKS=0; ")
        + configured({{QStringLiteral("core.fsmonitor"), QStringLiteral("false")},
                      {QStringLiteral("core.hooksPath"), QStringLiteral("/dev/null")}},
                     command);
}

QString userCommand(const QString& command, const QString& hooksFolder)
{
    // Settings given this way come after the configuration files, so they win over a repository's
    // value for the same key. The hooks folder is the only part that varies, and it is quoted with
    // the other values.
    return configured({{QStringLiteral("core.fsmonitor"), QStringLiteral("false")},
                       {QStringLiteral("core.hooksPath"), hooksFolder},
                       {QStringLiteral("protocol.ext.allow"), QStringLiteral("never")},
                       {QStringLiteral("push.recurseSubmodules"), QStringLiteral("no")},
                       {QStringLiteral("submodule.recurse"), QStringLiteral("false")}},
                      command);
}

QString pathOnDisk(const QString& path)
{
    // The length test keeps a lone double quote from being taken for both the opening and the
    // closing one.
    if (path.size() < 2 || !path.startsWith(u'"') || !path.endsWith(u'"'))
        return path;
    // The result is gathered as bytes and decoded once at the end, because one character can be
    // spread over several escapes. For "\303\251" the two escapes give the bytes 195 and 169,
    // which together are the UTF-8 form of "é".
    const QByteArray quoted = path.mid(1, path.size() - 2).toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c != '\\' || i + 1 == quoted.size()) {
            bytes.append(c);
            continue;
        }
        const char next = quoted[++i];
        // An octal escape has three digits: for \303 the sum is 3 * 64 + 0 * 8 + 3 = 195. The two
        // digits after the first are skipped here, and the loop steps past the last one.
        if (next >= '0' && next <= '7' && i + 2 < quoted.size()) {
            bytes.append(char(((next - '0') << 6) | ((quoted[i + 1] - '0') << 3) | (quoted[i + 2] - '0')));
            i += 2;
            continue;
        }
        switch (next) {
        case 'n': bytes.append('\n'); break;
        case 't': bytes.append('\t'); break;
        case 'r': bytes.append('\r'); break;
        case 'a': bytes.append('\a'); break;
        case 'b': bytes.append('\b'); break;
        case 'f': bytes.append('\f'); break;
        case 'v': bytes.append('\v'); break;
        // Covers the escaped double quote and the escaped backslash, which stand for themselves.
        default: bytes.append(next); break;
        }
    }
    return QString::fromUtf8(bytes);
}

QString currentBranch(const QString& folder, const CancelToken* cancel)
{
    // With a detached HEAD git prints "HEAD", and that word is returned as the branch.
    const QString branch = Text::trimmed(git(QStringLiteral("git rev-parse --abbrev-ref HEAD 2>/dev/null"), folder, cancel));
    return branch.isEmpty() ? QStringLiteral("main") : branch;
}

std::optional<QString> upstreamBranch(const QString& folder, const CancelToken* cancel)
{
    const QString upstream =
        Text::trimmed(git(QStringLiteral("git rev-parse --abbrev-ref @{upstream} 2>/dev/null"), folder, cancel));
    if (upstream.isEmpty())
        return std::nullopt;
    return upstream;
}

QHash<QString, LineCounts> lineStats(const QString& folder, const CancelToken* cancel)
{
    QHash<QString, LineCounts> counts;
    for (const QString& line : nonEmptyLines(git(kNumstat, folder, cancel))) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 3)
            continue;
        // The index operator creates an entry with zero counts, so a binary file is still listed.
        // A path in both listings is added to the same entry.
        LineCounts& entry = counts[fields[2]];
        entry.added += wholeNumber(fields[0]);
        entry.deleted += wholeNumber(fields[1]);
    }
    const QString untracked = git(QStringLiteral("git ls-files -o --exclude-standard"), folder, cancel);
    for (const QString& path : nonEmptyLines(untracked)) {
        // A path that a numstat listing already gave keeps those counts.
        if (!counts.contains(path))
            counts.insert(path, LineCounts{lineFeeds(PathText::join(folder, path)), 0});
    }
    return counts;
}

QList<GitFileStatus> status(const QString& folder, const CancelToken* cancel)
{
    const QString porcelain = git(QStringLiteral("git status --porcelain"), folder, cancel);
    const QHash<QString, LineCounts> counts = lineStats(folder, cancel);
    QList<GitFileStatus> rows;
    for (const QString& line : nonEmptyLines(porcelain)) {
        // A row is two status letters, a space and the path, so the shortest useful one has four
        // characters. " M a.txt" gives the code " M", the path "a.txt", an empty index status and
        // the work tree status "M".
        if (line.size() < 4)
            continue;
        const QString code = line.left(2);
        const QString path = line.mid(3);
        GitFileStatus row;
        row.id = path;
        row.path = path;
        row.status = Text::trimmed(code, Text::CharacterSet::SpacesAndTabs);
        if (row.status.isEmpty())
            row.status = QStringLiteral("?");
        row.indexStatus = code[0] == u' ' ? QString() : QString(code[0]);
        row.workTreeStatus = code[1] == u' ' ? QString() : QString(code[1]);
        // Git quotes a name with spaces in its status but not in its file lists.
        const LineCounts found = counts.contains(path) ? counts.value(path) : counts.value(pathOnDisk(path));
        row.additions = found.added;
        row.deletions = found.deleted;
        rows.append(row);
    }
    return rows;
}

LineCounts diffStats(const QString& folder, const CancelToken* cancel)
{
    LineCounts totals;
    for (const QString& line : nonEmptyLines(git(kNumstat, folder, cancel))) {
        const QStringList fields = line.split(u'\t', Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        bool addedOk = false;
        bool deletedOk = false;
        const int added = fields[0].toInt(&addedOk);
        const int deleted = fields[1].toInt(&deletedOk);
        // Both numbers must parse, so the "-" pair of a binary file adds nothing.
        if (addedOk && deletedOk) {
            totals.added += added;
            totals.deleted += deleted;
        }
    }
    // With nothing counted, the summary line is tried: from "2 files changed, 5 insertions(+)" the
    // pattern takes 5, and it fits the singular "1 insertion(+)" too.
    if (totals.added == 0 && totals.deleted == 0) {
        static const QRegularExpression insertions(QStringLiteral("(\\d+) insertion"));
        const QString last = git(QStringLiteral("git diff --stat | tail -1"), folder, cancel);
        const QRegularExpressionMatch match = insertions.match(last);
        if (match.hasMatch())
            totals.added = wholeNumber(match.captured(1));
    }
    return totals;
}

// An empty result means only that nothing was refused; the output of the commands is not looked
// at, so a caller learns the outcome from a new status.
std::optional<QString> discard(const QString& rowPath, const QString& root, bool isNew, const CancelToken* cancel)
{
    const QString path = pathOnDisk(rowPath);
    const QString quoted = Shell::quote(path);
    if (isNew) {
        // The gate must come before the deletion. It judges the joined path, while rm gets the
        // path relative to `root` and runs there; "--" keeps a name that begins with a dash from
        // being read as an option.
        if (auto refusal = SafetyGate::gateDelete(PathText::join(root, path), true))
            return refusal;
        ToolExecutor::runTerminal(QStringLiteral("rm -rf -- ") + quoted, root, cancel);
        return std::nullopt;
    }
    // The checkout is the fallback for when restore fails, for example in a git too old to have
    // that command.
    ToolExecutor::runTerminal(readingCommand(QStringLiteral("git restore -- %1 2>/dev/null || git checkout -- %1").arg(quoted)), root,
                              cancel);
    return std::nullopt;
}

std::optional<QString> promptText(const QString& title, const QString& message, const QString& defaultValue)
{
    const std::optional<QString> typed = Dialogs::textInput(title, message, defaultValue);
    if (!typed)
        return std::nullopt;
    const QString text = Text::trimmed(*typed);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace GitService
