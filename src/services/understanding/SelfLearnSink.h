#pragma once

#include <QString>
#include <memory>
#include <optional>

// The chat's self-learning store as the areas below it use it: request understanding asks
// whether a prompt was learnt to be conversation only, and the memory relief step records
// its outcome like any answered request. The chat history implements it and the
// application registers it in the ServiceRegistry; none registered learns nothing and
// knows nothing.
class SelfLearnSink {
public:
    virtual ~SelfLearnSink() = default;

    // Remembers how a prompt was answered (prompt, intent kind, success, tone).
    virtual void record(const QString& prompt, const QString& intentKind, bool success,
                        const std::optional<QString>& tone) = 0;
    // `prompt` matches an earlier question, chat or creative exchange.
    virtual bool learnedConversationOnly(const QString& prompt) const = 0;

    // The registered sink, or null.
    static std::shared_ptr<SelfLearnSink> registered();
};
