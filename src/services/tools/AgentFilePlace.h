#pragma once

#include "platform/BeneathRoot.h"

#include <QString>
#include <optional>

// Where a file tool changes something for the agent: the deepest writable root that
// holds the path, opened as DUZIVE's own setting, and the rest of the path below it,
// reached from that descriptor without following any link (BeneathRoot). The guards
// checked the path once; what stands there may be swapped for a link before the tool
// acts (a background job the agent left running), and a swap makes the tool fail on the
// link instead of writing wherever it points.
//
// Worker threads only (it touches the disk).
class AgentFilePlace {
public:
    // The place of the normalised `path`; failure() says why there is none (no writable
    // root holds it, or the root cannot be opened). With `makeRoot`, a missing root
    // folder is made first.
    AgentFilePlace(const QString& path, bool makeRoot);

    const std::optional<QString>& failure() const { return m_failure; }
    const BeneathRoot& root() const { return *m_root; }
    // The path below the root ("" for the root itself) and the full path the tool shows.
    const QString& relative() const { return m_relative; }
    const QString& path() const { return m_path; }

    // A link the user made as the last component (AGENTS.md -> docs/AGENTS.md) is
    // followed when it leads to a file inside the same project folder that the agent may
    // write, and the place becomes that file; a link that leads anywhere else, or into a
    // file the write rule refuses, is refused. Nothing when the place names no link (any
    // more), else the refusal (the tool's answer is "Error: " and it).
    std::optional<QString> followLastLink();

    // Why the tool stopped, for its answer after "Error: ": an entry swapped for a link
    // while the tool worked, a file in the way, or the platform's words.
    QString failureText(const BeneathRoot::Failure& failure) const;

private:
    QString m_path;
    QString m_relative;
    // The folder a followed link must stay in: the project folder (the root's entry
    // that holds the path), or the root when the path is the root's own entry.
    QString m_scope;
    std::optional<BeneathRoot> m_root;
    std::optional<QString> m_failure;
};
