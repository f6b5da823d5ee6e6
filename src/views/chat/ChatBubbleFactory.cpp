/*
 * Chooses and builds the widget for a chat message, and later decides whether that widget can be
 * kept when the message changes. make() stores a copy of the message on the row as a dynamic
 * property, and update() compares the new message with that copy. ChatBubbleRules::showsNothing()
 * is consulted in both, so a row is either an empty placeholder or a drawn one, and crossing
 * between the two needs a new widget.
 */
#include "views/chat/ChatBubbleFactory.h"

#include "views/agent/PlanChoiceView.h"
#include "views/chat/ChatAgentBubble.h"
#include "views/chat/ChatBubbleRows.h"
#include "views/chat/ChatBubbleRules.h"
#include "views/chat/ChatMediaCard.h"
#include "views/chat/ChatUserBubble.h"

#include <QVariant>
#include <QWidget>

namespace {

// The message a row stands for rides on the row itself, so that update() can tell what
// changed without a table beside the transcript.
constexpr char kBubbleMessageProperty[] = "chatBubbleMessage";
// This object name is also the marker isEmptyRow() tests, so no drawn row may carry it.
constexpr char kBubbleEmptyRowName[] = "emptyChatRow";

void rememberBubbleMessage(QWidget* row, const ChatMessage& message)
{
    row->setProperty(kBubbleMessageProperty, QVariant::fromValue(message));
}

} // namespace

ChatBubbleFactory::ChatBubbleFactory(ChatBubbleContext context)
    : m_context(std::move(context))
{
}

QWidget* ChatBubbleFactory::make(const ChatMessage& message, QWidget* parent) const
{
    QWidget* row = nullptr;
    // This test guards makeShown(), which dereferences optional fields such as the media path
    // without checking them. A message lacking them must end up in this branch.
    if (ChatBubbleRules::showsNothing(message)) {
        row = new QWidget(parent);
        row->setObjectName(QString::fromLatin1(kBubbleEmptyRowName));
        row->setFixedHeight(0);
        row->hide();
    } else {
        row = makeShown(message, parent);
    }
    rememberBubbleMessage(row, message);
    return row;
}

QWidget* ChatBubbleFactory::makeShown(const ChatMessage& message, QWidget* parent) const
{
    switch (message.role) {
    case ChatMessageRole::user:
        return new ChatUserBubble(m_context, message, parent);
    case ChatMessageRole::assistant:
    case ChatMessageRole::streaming:
        return new ChatAgentBubble(m_context, message, parent);
    case ChatMessageRole::toolLog:
        return ChatBubbleRows::toolLog(message, parent);
    case ChatMessageRole::workTrace:
        return ChatBubbleRows::workTrace(message, parent);
    case ChatMessageRole::canvas:
        return ChatBubbleRows::canvas(m_context.workspace, message, parent);
    case ChatMessageRole::media:
        // The path has a value here because showsNothing() reports a media message without one as
        // empty.
        return ChatMediaCard::make(m_context.workspace, message.text, *message.mediaPath, parent);
    case ChatMessageRole::jobComplete:
        return ChatBubbleRows::jobComplete(m_context.workspace, message, parent);
    case ChatMessageRole::jobProgress:
        return ChatBubbleRows::jobProgress(message, parent);
    case ChatMessageRole::planChoice:
        return ChatBubbleRows::planChoice(m_context.runs, message, parent);
    }
    // Reached only for a role value outside the enumerators; it keeps the result non-null.
    return new QWidget(parent);
}

bool ChatBubbleFactory::update(QWidget* row, const ChatMessage& message) const
{
    const std::optional<ChatMessage> drawn = messageOf(row);
    // A row without a stored message, or one made for another id or role, cannot be reused. A
    // streaming reply that becomes an assistant message therefore gets a new row.
    if (!drawn || drawn->role != message.role || drawn->id != message.id)
        return false;
    if (*drawn == message)
        return true;
    const bool hidden = ChatBubbleRules::showsNothing(message);
    // A streaming text that grows from "Err" to "Error: timeout" turns from shown to hidden, so
    // the drawn row is refused and the caller makes an empty one.
    if (hidden != isEmptyRow(row))
        return false;

    // A placeholder that stays hidden has nothing to redraw; only its stored message needs to
    // change.
    bool inPlace = hidden;
    if (!hidden) {
        if (auto* user = qobject_cast<ChatUserBubble*>(row))
            inPlace = user->setMessage(message);
        else if (auto* agent = qobject_cast<ChatAgentBubble*>(row))
            inPlace = agent->setMessage(message);
        else if (auto* plan = qobject_cast<PlanChoiceView*>(row); plan && plan->payload() == *message.planChoice) {
            // Only the resolution can change in place: the card's payload has just been compared
            // with the message's, and a different choice falls through to false.
            plan->setResolution(message.planChoiceResolved, message.planChoiceSelectionLabel);
            inPlace = true;
        }
        // The other rows show nothing they could change in place: they are made anew.
    }
    // The copy is replaced only after success. On a refusal the row keeps the earlier message, so
    // the next comparison is still made against that one.
    if (inPlace)
        rememberBubbleMessage(row, message);
    return inPlace;
}

std::optional<ChatMessage> ChatBubbleFactory::messageOf(const QWidget* row)
{
    if (!row)
        return std::nullopt;
    const QVariant value = row->property(kBubbleMessageProperty);
    // A widget without the property returns an invalid variant, which cannot convert.
    if (!value.canConvert<ChatMessage>())
        return std::nullopt;
    return value.value<ChatMessage>();
}

bool ChatBubbleFactory::isEmptyRow(const QWidget* row)
{
    return row && row->objectName() == QLatin1String(kBubbleEmptyRowName);
}
