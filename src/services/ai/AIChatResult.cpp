#include "services/ai/AIChatResult.h"

#include "platform/Text.h"
#include "services/ai/OfferedTools.h"
#include "services/ai/ReplyReasoning.h"
#include "services/ai/StreamedReplies.h"

#include <QJsonDocument>
#include <QJsonParseError>

AIChatResult AIChatResult::withConnectedVia(const QString& route) const
{
    AIChatResult result = *this;
    result.connectedVia = route;
    return result;
}

AIChatResult AIChatResult::answeredBy(const QString& name) const
{
    AIChatResult result = *this;
    result.model = name;
    return result;
}

namespace AIClient {

namespace {

// toolName and toolArgs name the first call that can run.
void setFirstCall(AIChatResult& result)
{
    for (const ToolExecutor::ParsedToolCall& call : result.toolCalls) {
        if (call.problem.isEmpty()) {
            result.toolName = call.name;
            result.toolArgs = call.arguments;
            return;
        }
    }
}

} // namespace

AIChatResult parseContent(const QString& text)
{
    return textReply(text, std::nullopt);
}

AIChatResult textReply(const QString& text, const std::optional<QJsonArray>& tools, const QString& reasoning,
                       AIReplyEnd end)
{
    const ReplyReasoning::Split split = ReplyReasoning::split(text);
    AIChatResult result;
    result.reasoning = ReplyReasoning::joined(Text::trimmed(reasoning), split.reasoning);
    result.content = Text::trimmed(split.answer);
    // Stopped inside its reasoning, the model never got to its answer.
    result.end = split.unclosed && end == AIReplyEnd::complete ? AIReplyEnd::cutOff : end;
    // A refusal's words are the answer, whatever they quote.
    if (result.end == AIReplyEnd::refused || result.content.isEmpty())
        return result;
    const OfferedTools offered(tools);
    result.toolCalls = ToolExecutor::parseAllToolCalls(
        result.content, [&offered](const QString& name) { return offered.accepts(name); });
    for (ToolExecutor::ParsedToolCall& call : result.toolCalls) {
        if (call.problem.isEmpty())
            call.arguments = ToolExecutor::argumentsFittedToSchema(call.arguments, offered.parametersOf(call.name));
    }
    setFirstCall(result);
    return result;
}

AIChatResult nativeCallsReply(QList<ToolExecutor::ParsedToolCall> calls, std::optional<QString> firstCallID,
                              const QString& text, const QString& reasoning, AIReplyEnd end)
{
    // What the model wrote beside its calls says what it is about to do: its thinking,
    // not an answer.
    const ReplyReasoning::Split split = ReplyReasoning::split(text);
    AIChatResult result;
    result.reasoning = ReplyReasoning::joined(ReplyReasoning::joined(Text::trimmed(reasoning), split.reasoning),
                                              Text::trimmed(split.answer));
    result.end = end;
    if (end == AIReplyEnd::cutOff || end == AIReplyEnd::stoppedMidStream) {
        const QString why = end == AIReplyEnd::cutOff ? QStringLiteral("the reply was cut off at the model's length limit")
                                                      : QStringLiteral("the reply stopped before the server ended it");
        for (ToolExecutor::ParsedToolCall& call : calls) {
            if (call.problem.isEmpty())
                call.problem = why + QStringLiteral(", so the arguments of ") + call.name
                    + QStringLiteral(" may be incomplete");
        }
    }
    result.toolCalls = std::move(calls);
    setFirstCall(result);
    if (!result.toolCalls.isEmpty() && result.toolCalls.first().problem.isEmpty())
        result.rawToolCallID = std::move(firstCallID);
    return result;
}

AIReplyEnd replyEndOf(const QString& stopReason)
{
    const QString reason = stopReason.toLower();
    if (reason == QLatin1String("length") || reason == QLatin1String("max_tokens"))
        return AIReplyEnd::cutOff;
    if (reason == QLatin1String("refusal") || reason == QLatin1String("content_filter"))
        return AIReplyEnd::refused;
    if (reason == QLatin1String(StreamedReplies::kStoppedMidStream))
        return AIReplyEnd::stoppedMidStream;
    return AIReplyEnd::complete;
}

ToolExecutor::ParsedToolCall nativeCall(const QString& name, const QJsonValue& arguments)
{
    ToolExecutor::ParsedToolCall call{name, {}};
    if (arguments.isObject()) {
        call.arguments = arguments.toObject();
    } else if (arguments.isString()) {
        const QString text = arguments.toString();
        if (!Text::trimmed(text).isEmpty()) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
            if (document.isObject())
                call.arguments = document.object();
            else
                call.problem = QStringLiteral("the arguments of ") + name + QStringLiteral(" are not a valid JSON object");
        }
    } else if (!arguments.isUndefined() && !arguments.isNull()) {
        call.problem = QStringLiteral("the arguments of ") + name + QStringLiteral(" are not a JSON object");
    }
    return call;
}

} // namespace AIClient
