/*
 * Folds the body of a streamed chat reply, already received in full, into the single JSON object
 * that an unstreamed reply would have. There is one fold for each of three forms: JSON lines, and
 * two kinds of server-sent events, whose payloads eventData() extracts. Each fold walks the pieces
 * in order, joins text, thinking and tool calls, and returns nullopt when the body is not in its
 * form. A stream that ends without its end marker or a stop reason is marked with
 * kStoppedMidStream, so that a cut reply can be told from a complete one.
 */
#include "services/ai/StreamedReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QMap>

namespace StreamedReplies {

namespace {

// Text that is not valid JSON, or is no object, gives an empty object, so callers read missing
// fields instead of handling an error.
QJsonObject objectOf(QByteArrayView text)
{
    return QJsonDocument::fromJson(text.toByteArray()).object();
}

// The payloads of a body's "data:" lines, in order; none when it has no such line.
QList<QByteArrayView> eventData(const QByteArray& body)
{
    // The views point into `body`, which has to outlive them.
    QList<QByteArrayView> data;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf('\n', start);
        if (end < 0)
            end = body.size();
        QByteArrayView line(body.constData() + start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // "data: {}\r" loses its "\r" above, then the five characters of "data:" and the space,
        // leaving "{}". Event names, comments and blank lines are skipped.
        if (line.startsWith("data:"))
            data.append(line.sliced(5).trimmed());
        start = end + 1;
    }
    return data;
}

// A tool call whose pieces arrive one event at a time.
struct CallPieces {
    // A later id replaces the earlier one, while name and arguments grow by appending.
    QString id;
    QString name;
    QString arguments;
};

} // namespace

// Joins the "message" of each line, then puts the result into the last line's object, so that
// line's other fields survive.
std::optional<QJsonObject> foldOllamaLines(const QByteArray& body)
{
    QString content;
    QString thinking;
    QJsonArray calls;
    QJsonObject last;
    int lines = 0;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf('\n', start);
        if (end < 0)
            end = body.size();
        const QByteArrayView line = QByteArrayView(body.constData() + start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty())
            continue;
        const QJsonObject part = objectOf(line);
        const QJsonObject message = part.value(QStringLiteral("message")).toObject();
        if (message.isEmpty())
            return std::nullopt; // a line that is no piece of a chat answer: not this form
        ++lines;
        content += message.value(QStringLiteral("content")).toString();
        thinking += message.value(QStringLiteral("thinking")).toString();
        for (const QJsonValue& call : message.value(QStringLiteral("tool_calls")).toArray())
            calls.append(call);
        // The last line is the one that carries "done" and the closing figures.
        last = part;
    }
    // A single line is already a whole answer and needs no folding.
    if (lines < 2)
        return std::nullopt;
    QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    if (!thinking.isEmpty())
        message.insert(QStringLiteral("thinking"), thinking);
    if (!calls.isEmpty())
        message.insert(QStringLiteral("tool_calls"), calls);
    last.insert(QStringLiteral("message"), message);
    // Without a true "done" on the last line the stream broke off, and this reason replaces one
    // already there.
    if (!last.value(QStringLiteral("done")).toBool())
        last.insert(QStringLiteral("done_reason"), QLatin1String(kStoppedMidStream));
    return last;
}

// Joins the "delta" of each chunk's first choice into one "message", in the shape of an unstreamed
// completion.
std::optional<QJsonObject> foldOpenAIEvents(const QByteArray& body)
{
    const QList<QByteArrayView> data = eventData(body);
    if (data.isEmpty())
        return std::nullopt;
    QString content;
    QString reasoning;
    QString refusal;
    QString finish;
    QMap<int, CallPieces> calls; // by the index the chunks give
    CallPieces legacy;           // the older single "function_call", in pieces
    bool ended = false;
    for (const QByteArrayView payload : data) {
        if (payload == "[DONE]") {
            ended = true;
            break;
        }
        const QJsonObject chunk = objectOf(payload);
        // A chunk with an empty "choices" array is harmless: at(0) then gives an undefined value,
        // which reads as an empty object and adds nothing.
        const QJsonObject choice = chunk.value(QStringLiteral("choices")).toArray().at(0).toObject();
        const QJsonObject delta = choice.value(QStringLiteral("delta")).toObject();
        content += delta.value(QStringLiteral("content")).toString();
        // Servers differ in the field's name, so both are read.
        reasoning += delta.value(QStringLiteral("reasoning_content")).toString()
            + delta.value(QStringLiteral("reasoning")).toString();
        refusal += delta.value(QStringLiteral("refusal")).toString();
        for (const QJsonValue& entry : delta.value(QStringLiteral("tool_calls")).toArray()) {
            const QJsonObject piece = entry.toObject();
            // Pieces of several calls may be interleaved; the index brings each to its own entry,
            // made on first sight. Arguments arriving as "{\"a\":" and "1}" at index 0 join to
            // "{\"a\":1}".
            CallPieces& call = calls[piece.value(QStringLiteral("index")).toInt()];
            if (piece.value(QStringLiteral("id")).isString())
                call.id = piece.value(QStringLiteral("id")).toString();
            // Older llama.cpp servers put the name and arguments on the entry itself.
            const QJsonObject function = piece.value(QStringLiteral("function")).isObject()
                ? piece.value(QStringLiteral("function")).toObject()
                : piece;
            call.name += function.value(QStringLiteral("name")).toString();
            call.arguments += function.value(QStringLiteral("arguments")).toString();
        }
        const QJsonObject functionCall = delta.value(QStringLiteral("function_call")).toObject();
        legacy.name += functionCall.value(QStringLiteral("name")).toString();
        legacy.arguments += functionCall.value(QStringLiteral("arguments")).toString();
        // Chunks before the last usually hold null here, which must not erase a reason already
        // read.
        if (choice.value(QStringLiteral("finish_reason")).isString())
            finish = choice.value(QStringLiteral("finish_reason")).toString();
    }
    QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    if (!reasoning.isEmpty())
        message.insert(QStringLiteral("reasoning_content"), reasoning);
    if (!refusal.isEmpty())
        message.insert(QStringLiteral("refusal"), refusal);
    QJsonArray toolCalls;
    // QMap iterates by ascending key, so the calls come out in index order whatever order their
    // pieces came in.
    for (const CallPieces& call : calls) {
        toolCalls.append(QJsonObject{{QStringLiteral("id"), call.id},
                                     {QStringLiteral("type"), QStringLiteral("function")},
                                     {QStringLiteral("function"), QJsonObject{{QStringLiteral("name"), call.name},
                                                                              {QStringLiteral("arguments"), call.arguments}}}});
    }
    if (!toolCalls.isEmpty())
        message.insert(QStringLiteral("tool_calls"), toolCalls);
    if (!legacy.name.isEmpty())
        message.insert(QStringLiteral("function_call"), QJsonObject{{QStringLiteral("name"), legacy.name},
                                                                    {QStringLiteral("arguments"), legacy.arguments}});
    // Either sign of an end is enough: after "[DONE]" without a reason, "finish_reason" is simply
    // left out.
    if (finish.isEmpty() && !ended)
        finish = QLatin1String(kStoppedMidStream);
    QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message}};
    if (!finish.isEmpty())
        choice.insert(QStringLiteral("finish_reason"), finish);
    return QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}};
}

// Rebuilds the content blocks by index from their start and delta events, then adds the stop
// reason.
std::optional<QJsonObject> foldAnthropicEvents(const QByteArray& body)
{
    const QList<QByteArrayView> data = eventData(body);
    if (data.isEmpty())
        return std::nullopt;
    QMap<int, QJsonObject> blocks;
    QMap<int, QString> inputs; // a tool_use block's input JSON, in fragments
    QString stopReason;
    bool any = false;
    bool ended = false;
    for (const QByteArrayView payload : data) {
        const QJsonObject event = objectOf(payload);
        const QString type = event.value(QStringLiteral("type")).toString();
        const int index = event.value(QStringLiteral("index")).toInt();
        if (type == QLatin1String("content_block_start")) {
            any = true;
            // The start event supplies the block's type and, for a tool call, its id and name; the
            // deltas then extend this object.
            blocks[index] = event.value(QStringLiteral("content_block")).toObject();
        } else if (type == QLatin1String("content_block_delta")) {
            const QJsonObject delta = event.value(QStringLiteral("delta")).toObject();
            QJsonObject& block = blocks[index];
            const QString kind = delta.value(QStringLiteral("type")).toString();
            // Deltas of other kinds are ignored.
            if (kind == QLatin1String("text_delta"))
                block.insert(QStringLiteral("text"), block.value(QStringLiteral("text")).toString()
                                                         + delta.value(QStringLiteral("text")).toString());
            else if (kind == QLatin1String("thinking_delta"))
                block.insert(QStringLiteral("thinking"), block.value(QStringLiteral("thinking")).toString()
                                                             + delta.value(QStringLiteral("thinking")).toString());
            else if (kind == QLatin1String("input_json_delta"))
                inputs[index] += delta.value(QStringLiteral("partial_json")).toString();
        } else if (type == QLatin1String("message_stop")) {
            ended = true;
        } else if (type == QLatin1String("message_delta")) {
            const QJsonValue reason = event.value(QStringLiteral("delta")).toObject().value(QStringLiteral("stop_reason"));
            if (reason.isString())
                stopReason = reason.toString();
        }
    }
    // With no block started, the events are not taken for an answer of this form.
    if (!any)
        return std::nullopt;
    QJsonArray content;
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        QJsonObject block = it.value();
        // The fragments can be parsed only once joined. A block that received none keeps the
        // "input" its start event gave.
        if (inputs.contains(it.key())) {
            // Input cut short (the reply stopped at its limit) stays no object: the call
            // is then read as one without arguments and the stop reason says why.
            const QJsonDocument input = QJsonDocument::fromJson(inputs.value(it.key()).toUtf8());
            block.insert(QStringLiteral("input"), input.isObject() ? QJsonValue(input.object()) : QJsonValue());
        }
        content.append(block);
    }
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("message")},
                        {QStringLiteral("role"), QStringLiteral("assistant")},
                        {QStringLiteral("content"), content}};
    // "message_stop" without a reason still counts as a proper end, and "stop_reason" is then
    // omitted.
    if (stopReason.isEmpty() && !ended)
        stopReason = QLatin1String(kStoppedMidStream);
    if (!stopReason.isEmpty())
        message.insert(QStringLiteral("stop_reason"), stopReason);
    return message;
}

} // namespace StreamedReplies
