#pragma once

#include <QString>
#include <optional>

// The one resolved reading of a chat request that the request entry, the run, the
// prompt builder and the workers agree on. Resolved by a fixed first-match chain of
// keyword predicates; no model is asked.
struct MasterTaskIntent {
    enum class KindTag { directScaffold, imageCreate, codeEdit, creativeWriting, question, genericAction };
    struct Kind {
        KindTag tag = KindTag::question;
        QString label; // the template's display label, for directScaffold only
        bool operator==(const Kind&) const = default;
    };

    QString prompt; // normalised and trimmed
    QString lower;
    Kind kind;

    static MasterTaskIntent resolve(const QString& prompt, const std::optional<QString>& projectRoot);

    // A short line for the progress display.
    QString userFacingStatus() const;
    // The Markdown line posted in the chat when the route starts.
    QString chatAnnouncement() const;
    // True when the request must not get the parallel worker army.
    bool skipHyperArmy() const;

    bool operator==(const MasterTaskIntent&) const = default;
};

// The lock-guarded depth of the open-only test inside resolve(). The lock is held for
// the whole test, so resolve() may run on any thread; tests reach the bound with the
// setter.
namespace MasterTaskIntentGuard {
inline constexpr int kMaxDepth = 11;
int depth();
void setDepth(int depth);
} // namespace MasterTaskIntentGuard
