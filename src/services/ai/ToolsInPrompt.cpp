/*
 * Offers tools to a model that takes no native ones, by writing them into its system prompt.
 * send() tries the native form first, looks for a refusal in a 4xx answer, and on one repeats the
 * turn with the tools described and no tool list. The refusing pairs of server and model sit in a
 * process-wide set behind one mutex, held only while the set is read or changed, not during a
 * request.
 */
#include "services/ai/ToolsInPrompt.h"

#include "platform/UrlText.h"
#include "services/ai/OfferedTools.h"

#include <QJsonObject>
#include <QSet>
#include <mutex>

namespace ToolsInPrompt {

namespace {

std::mutex& modelsLock()
{
    static std::mutex lock;
    return lock;
}

QSet<QString>& modelsWithout()
{
    // Reached only with modelsLock() held. knownWithout(), rememberWithout() and forgetAll() take
    // that lock themselves, and it is not recursive, so none of them may call another while
    // holding it.
    static QSet<QString> models;
    return models;
}

QString key(const QString& baseURL, const QString& model)
{
    // The newline keeps the two parts apart: "ab" with "c" and "a" with "bc" give different keys.
    return UrlText::trimSlashes(baseURL) + QLatin1Char('\n') + model;
}

// One parameter list: "path: string, depth?: integer"; optional ones end in "?".
QString parameterList(const QJsonObject& schema)
{
    const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
    const QJsonArray requiredList = schema.value(QStringLiteral("required")).toArray();
    QStringList parts;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const bool required = requiredList.contains(QJsonValue(it.key()));
        // A type that is missing or not a plain string, such as ["string", "null"], reads as
        // "any".
        const QString type = it.value().toObject().value(QStringLiteral("type")).toString(QStringLiteral("any"));
        parts.append(it.key() + (required ? QString() : QStringLiteral("?")) + QStringLiteral(": ") + type);
    }
    return parts.join(QStringLiteral(", "));
}

QString catalogue(const QJsonArray& tools)
{
    QString lines;
    for (const QJsonValue& entry : tools) {
        const QJsonObject source = toolFunction(entry);
        const QString name = source.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            continue;
        lines += QStringLiteral("- ") + name + QLatin1Char('(')
            + parameterList(source.value(QStringLiteral("parameters")).toObject()) + QLatin1Char(')');
        // simplified() turns line breaks into spaces, so that a tool keeps to one line of the
        // list.
        const QString description = source.value(QStringLiteral("description")).toString().simplified();
        if (!description.isEmpty())
            lines += QStringLiteral(" — ") + description;
        lines += QLatin1Char('\n');
    }
    return lines;
}

} // namespace

bool refusesNativeTools(int status, const QString& body)
{
    if (status < 400 || status >= 500)
        return false;
    const QString lower = body.toLower();
    for (const char* phrase : {"does not support tools", "does not support tool", "tools are not supported",
                               "tool calling is not supported", "tool use is not supported", "tool choice requires"}) {
        if (lower.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

AIMessages withToolsDescribed(const AIMessages& messages, const QJsonArray& tools)
{
    const QString block = QStringLiteral(
        "\n\nTOOLS. This model has no native tool calls: to use a tool, answer with one block per call and "
        "nothing else, exactly in this form:\n<tool_call>\n{\"name\": \"TOOL_NAME\", \"arguments\": {…}}\n"
        "</tool_call>\nThe tool's result comes back in the next message. Parameters ending in ? may be left "
        "out. The tools:\n") + catalogue(tools);
    AIMessages described = messages;
    for (auto& message : described) {
        if (message.value(QStringLiteral("role")) == QLatin1String("system")) {
            message.insert(QStringLiteral("content"), message.value(QStringLiteral("content")) + block);
            return described;
        }
    }
    // There is no prompt to set the block off from here, so its leading line breaks are trimmed.
    described.prepend({{QStringLiteral("role"), QStringLiteral("system")},
                       {QStringLiteral("content"), block.trimmed()}});
    return described;
}

HttpClient::Response send(const QString& baseURL, const QString& model, const AIMessages& messages,
                          const std::optional<QJsonArray>& tools, const TurnRequest& request)
{
    if (!tools || tools->isEmpty())
        return request(messages, tools);
    if (knownWithout(baseURL, model))
        return request(withToolsDescribed(messages, *tools), std::nullopt);
    HttpClient::Response response = request(messages, tools);
    // A transport error says nothing about tools and goes back to the caller. Only the first 4096
    // bytes of the body are searched for a refusal.
    if (response.error != HttpClient::TransportError::None
        || !refusesNativeTools(response.status, QString::fromUtf8(response.body.left(4096))))
        return response;
    // Two turns may meet the refusal at once, as no lock spans the request; both then insert the
    // same key, which the set holds once. The second answer is returned whatever it says, so a
    // turn makes at most two requests.
    rememberWithout(baseURL, model);
    return request(withToolsDescribed(messages, *tools), std::nullopt);
}

bool knownWithout(const QString& baseURL, const QString& model)
{
    const std::lock_guard guard(modelsLock());
    return modelsWithout().contains(key(baseURL, model));
}

void rememberWithout(const QString& baseURL, const QString& model)
{
    const std::lock_guard guard(modelsLock());
    modelsWithout().insert(key(baseURL, model));
}

void forgetAll()
{
    const std::lock_guard guard(modelsLock());
    modelsWithout().clear();
}

} // namespace ToolsInPrompt
