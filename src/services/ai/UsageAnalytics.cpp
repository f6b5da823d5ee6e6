/*
 * Keeps a running tally of calls and estimated tokens per model in one stored JSON list. record()
 * loads the list, changes or adds one entry and writes the whole list back under a mutex that
 * reset() also takes. load() and save() take no lock themselves, because record() calls them while
 * holding it and the mutex is not recursive. summary() formats one loaded copy as text.
 */
#include "services/ai/UsageAnalytics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <mutex>

namespace UsageAnalytics {

namespace {

// Each record() rewrites the whole list: two turns that end together must not both
// start from the same old list.
std::mutex& recordMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // A fraction is refused: 3.0 reads as 3, while 3.5 gives none. A missing key has already
    // failed the test above, since an undefined value is not a number.
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

std::optional<Record> recordFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue model = object.value(QStringLiteral("model"));
    const auto calls = wholeNumber(object.value(QStringLiteral("calls")));
    const auto input = wholeNumber(object.value(QStringLiteral("inputTokens")));
    const auto output = wholeNumber(object.value(QStringLiteral("outputTokens")));
    if (!model.isString() || !calls || !input || !output)
        return std::nullopt;
    return Record{model.toString(), *calls, *input, *output};
}

void save(const QList<Record>& records)
{
    QJsonArray list;
    for (const Record& entry : records) {
        // The keys must match those recordFromJson() reads; with a mismatch load() would return an
        // empty list.
        list.append(QJsonObject{{QStringLiteral("model"), entry.model},
                                {QStringLiteral("calls"), entry.calls},
                                {QStringLiteral("inputTokens"), entry.inputTokens},
                                {QStringLiteral("outputTokens"), entry.outputTokens}});
    }
    storedRecords.set(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace

QList<Record> load()
{
    const auto data = storedRecords.stored();
    if (!data)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isArray())
        return {};
    QList<Record> records;
    for (const QJsonValue& value : document.array()) {
        const auto entry = recordFromJson(value);
        if (!entry)
            return {}; // one unreadable record makes the whole list unreadable
        records.append(*entry);
    }
    return records;
}

void record(const QString& model, qint64 inputChars, qint64 outputChars)
{
    // Rounded before adding: two calls of 7 characters count 1 + 1 = 2 tokens, not 14 / 4 = 3. A
    // call of 3 characters adds no token but still counts as a call.
    const qint64 inputTokens = inputChars / 4;
    const qint64 outputTokens = outputChars / 4;
    std::lock_guard lock(recordMutex());
    // An unreadable stored list loads as empty, so the save below replaces it with a list holding
    // this call alone.
    QList<Record> records = load();
    // Ids are compared exactly, case included. A new model goes to the end, which keeps the list
    // in order of first use.
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const Record& entry) { return entry.model == model; });
    if (found != records.end()) {
        found->calls += 1;
        found->inputTokens += inputTokens;
        found->outputTokens += outputTokens;
    } else {
        records.append(Record{model, 1, inputTokens, outputTokens});
    }
    save(records);
}

void reset()
{
    // Under the lock of record(), so a call ending meanwhile is counted after the reset
    // rather than bringing back the records it read before.
    std::lock_guard lock(recordMutex());
    storedRecords.remove();
}

QString summary()
{
    QList<Record> records = load();
    if (records.isEmpty())
        return QStringLiteral("No usage yet. Run a task with a frontier model.");
    qint64 calls = 0;
    qint64 input = 0;
    qint64 output = 0;
    for (const Record& entry : records) {
        calls += entry.calls;
        input += entry.inputTokens;
        output += entry.outputTokens;
    }
    QStringList lines{QStringLiteral("Total: %1 calls · ~%2 in / ~%3 out tokens").arg(calls).arg(input).arg(output)};
    // Only the local copy is sorted, so the stored order stays. Being stable, the sort leaves
    // models with equal calls in the order they were first recorded.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.calls > b.calls; });
    for (const Record& entry : records) {
        // Concatenated, not arg()-ed: a model id may itself hold "%1".
        lines.append(QStringLiteral("• ") + entry.model + QStringLiteral(": ") + QString::number(entry.calls)
                     + QStringLiteral(" calls · ~") + QString::number(entry.inputTokens) + QLatin1Char('/')
                     + QString::number(entry.outputTokens) + QStringLiteral(" tok"));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace UsageAnalytics
