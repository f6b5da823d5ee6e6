#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace FileIdentity {
struct Identity;
}

// What DUZIVE's own file tools may read for the agent: the same as the agent's commands
// can read in their sandbox, from the same table (AgentSandbox::hiddenEntries(), and a
// project's ".vault"), so that a file tool is no way around it. Reading the user's
// ordinary files outside the project stays allowed, as for commands.
//
// A path names a file only until something replaces it, and a hard link names a hidden
// file under any path at all: a tool opens the file, asks openedRefusal() about the open
// descriptor (where the kernel has it now, and whether it is one of the hidden files by
// device and inode) and reads that same descriptor, never the path a second time.
//
// Every refusal is the whole text of the tool's answer: "Error: refused to read " + the
// path as the tool shows it + why. Worker threads only (they look at the file system).
namespace AgentFileRule {

// One row of the table: an entry no agent may read (a file or a folder, as written),
// and why, as a refusal names it ("a private SSH key", "DUZIVE's own settings and
// data", ...). A hard link the sandbox found to a hidden file has that file's reason. A
// second mount of an entry's file system gives rows of its own, with the
// entry's reason.
struct Row {
    QString entry;
    QString reason;
    QString sameAs; // the hidden file this entry is another name of (a hard link), if it is one
};
QList<Row> hiddenTable();

// The reason of the row that hides `path`; nothing when the agent may read it. The
// project's vault is "the project's credential vault".
std::optional<QString> hiddenReason(const QString& path);

// Why the agent may not read `path` (a file or a folder, as a tool names it), as the
// refusal the tool returns; nothing when it may. Links are resolved.
std::optional<QString> readRefusal(const QString& path);

// Why the agent may not read the file open as `fd`, shown to the model as `shown`: where
// the kernel has it now, and, when the file has other names, whether one of them is a
// hidden file. Nothing when it may.
std::optional<QString> openedRefusal(int fd, const QString& shown);

// An open descriptor a tool reads for the agent, or why it may not: `refusal` is set
// when the rule refused it, else `fd` is the open file (-1 when it could not be opened).
// Opened read-only, close-on-exec and non-blocking (a FIFO does not hang the tool).
class OpenedForAgent {
public:
    OpenedForAgent() = default;
    ~OpenedForAgent();
    OpenedForAgent(OpenedForAgent&& other) noexcept;
    OpenedForAgent& operator=(OpenedForAgent&&) = delete;
    OpenedForAgent(const OpenedForAgent&) = delete;

    int fd = -1;
    std::optional<QString> refusal;
};

// The bytes of the regular file at `path` (at most `maxBytes`) read for the agent from
// the descriptor the rule checked, or why not: `refusal` when the rule refused it, else
// `bytes` (nothing when it is missing, unreadable, not a regular file or too long).
struct ReadForAgent {
    std::optional<QByteArray> bytes;
    std::optional<QString> refusal;
};

// The rule read once for many checks (a search, a listing, an index walk): the table
// when it is made, the hidden files' other names the first time a file that has some is
// checked. One thread at a time.
class Snapshot {
public:
    Snapshot();
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::optional<QString> hiddenReason(const QString& path) const;
    std::optional<QString> readRefusal(const QString& path) const;
    std::optional<QString> openedRefusal(int fd, const QString& shown) const;
    // For a file found by a walk that has not opened it: its identity as lstat gave it.
    std::optional<QString> identityRefusal(const FileIdentity::Identity& identity, const QString& shown) const;

    // The hidden entries that lie in `folder`, each spelt under `folder` as given,
    // whether they lie there as written or once links are resolved: what a search of
    // `folder` has to leave out.
    QStringList entriesWithin(const QString& folder) const;

    // The inodes of the hidden files that have other names (hard links), for a search
    // that leaves them out by identity. The walk that finds them is bounded: a hidden
    // folder too large to walk whole may keep some back.
    QList<quint64> linkedHiddenInodes() const;

    // The file at `path` opened, or read whole (at most `maxBytes`), for the agent.
    OpenedForAgent open(const QString& path) const;
    ReadForAgent readBytes(const QString& path, qint64 maxBytes) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Snapshot().open() and Snapshot().readBytes(), for one file.
OpenedForAgent openForAgent(const QString& path);
ReadForAgent readForAgent(const QString& path, qint64 maxBytes);

} // namespace AgentFileRule
