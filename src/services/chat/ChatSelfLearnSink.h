#pragma once

#include "services/understanding/SelfLearnSink.h"

// The self-learn sink over ChatSelfLearnStore's file.
class ChatSelfLearnSink final : public SelfLearnSink {
public:
    void record(const QString& prompt, const QString& intentKind, bool success,
                const std::optional<QString>& tone) override;
    bool learnedConversationOnly(const QString& prompt) const override;
};
