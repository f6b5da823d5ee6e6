#pragma once

#include "services/understanding/SelfLearnSink.h"

#include <QList>
#include <QSet>

// A self-learn sink that answers "conversation only" for the prompts a test lists and
// keeps what is recorded.
class FakeSelfLearnSink final : public SelfLearnSink {
public:
    struct Record {
        QString prompt;
        QString intentKind;
        bool success = false;
        std::optional<QString> tone;
    };

    QSet<QString> conversationOnly;
    QList<Record> records;

    void record(const QString& prompt, const QString& intentKind, bool success,
                const std::optional<QString>& tone) override
    {
        records.append({prompt, intentKind, success, tone});
    }
    bool learnedConversationOnly(const QString& prompt) const override { return conversationOnly.contains(prompt); }
};
