#pragma once

#include <QString>
#include <optional>

class CancelToken;

// Risk rating of agent writes, deletes and shell commands, and the decision that
// follows: allow (none), refuse (a text beginning "❌ Safety gate: "), or ask the user
// with an "Allow" / "Cancel" question first. The gate never performs the action.
//
// All operations may be called from any thread; the question is shown on the main
// thread and a worker waits for the answer (see Dialogs). A set `cancel` (the run's
// stop) ends an open question as "Cancel" and closes it.
namespace SafetyGate {

enum class Risk { Low, Medium, High };

QString toRaw(Risk risk);                        // "low", "medium", "high"
std::optional<Risk> riskFromRaw(const QString& raw);

struct Assessment {
    Risk risk = Risk::Low;
    QString reason;
    bool blocked = false;

    bool operator==(const Assessment&) const = default;
};

Assessment assessWrite(const QString& path);
Assessment assessDelete(const QString& path);
// `cwd` plays no part in the rating.
Assessment assessTerminal(const QString& command, const std::optional<QString>& cwd = std::nullopt);

// System folders that nothing may write or delete.
bool isProtectedPath(const QString& path);

// None to allow, else the refusal text to return as the tool result.
std::optional<QString> gateWrite(const QString& path, bool userConfirmed);
std::optional<QString> gateDelete(const QString& path, bool userConfirmed, const CancelToken* cancel = nullptr);
std::optional<QString> gateTerminal(const QString& command, const std::optional<QString>& cwd,
                                    bool userConfirmed, const CancelToken* cancel = nullptr);

// The project vault's part in a copy or a move, checked before gateWrite() of the
// destination and (for a move) gateDelete() of the source, so that nothing is put to the
// user: refused when the source or the destination lies in a vault, when a moved source
// holds one (its key is bound to where it is), or when the destination is a folder that
// holds one (replacing it would delete that vault). Copying a project that holds a vault
// is allowed. A repository's configuration, hooks and ".git" entry (GitControlFiles.h)
// are refused as a destination, and as a moved source, the same way. Never asks.
std::optional<QString> gateVaultTransfer(const QString& source, const QString& destination, bool isMove);

// The two-button question ("Allow" default, "Cancel"); true when the user allows.
bool confirmHighRisk(const QString& title, const QString& detail, const CancelToken* cancel = nullptr);

} // namespace SafetyGate
