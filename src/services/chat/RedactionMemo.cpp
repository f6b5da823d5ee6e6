#include "services/chat/RedactionMemo.h"

#include "services/foundation/SecretRedactor.h"

#include <QHash>

#include <mutex>

namespace RedactionMemo {

namespace {

// About 16 MB of characters held at most, keys and answers together: a chat of 10,000
// long messages fits. A key shares its characters with the message it came from while
// that lives, and an answer equal to its text shares them too, so a chat without secrets
// costs the table little beyond itself.
constexpr qsizetype kMaxCharacters = 8 * 1024 * 1024;

struct Table {
    std::mutex mutex;
    QHash<QString, QString> answers;
    qsizetype characters = 0;
};

Table& table()
{
    static Table instance;
    return instance;
}

} // namespace

QString redact(const QString& text)
{
    Table& t = table();
    {
        const std::lock_guard<std::mutex> lock(t.mutex);
        const auto known = t.answers.constFind(text);
        if (known != t.answers.cend())
            return known.value();
    }
    // Masked outside the lock: another thread may mask the same text meanwhile, and both
    // answers are the same.
    QString answer = SecretRedactor::redact(text);
    if (answer == text)
        answer = text;
    const std::lock_guard<std::mutex> lock(t.mutex);
    const qsizetype cost = text.size() + (answer.constData() == text.constData() ? 0 : answer.size());
    if (cost > kMaxCharacters)
        return answer;
    if (t.characters + cost > kMaxCharacters) {
        t.answers.clear();
        t.characters = 0;
    }
    if (!t.answers.contains(text)) {
        t.answers.insert(text, answer);
        t.characters += cost;
    }
    return answer;
}

} // namespace RedactionMemo
