#include "views/chat/FormattedAgentBubbleModel.h"

#include "platform/Text.h"
#include "services/workspace/SyntaxLanguage.h"
#include "services/workspace/WorkspaceStore.h"

using MessageFormatting::Segment;

FormattedAgentBubbleModel::FormattedAgentBubbleModel(WorkspaceStore* workspace)
    : m_workspace(workspace)
{
}

void FormattedAgentBubbleModel::setText(const QString& text)
{
    m_text = text;
    m_items = itemsFor(text);
}

QList<FormattedAgentBubbleModel::Item> FormattedAgentBubbleModel::itemsFor(const QString& text)
{
    QList<Item> items;
    const QString stripped = MessageFormatting::stripToolJSON(text);
    if (stripped.isEmpty())
        return items;
    for (const Segment& segment : MessageFormatting::segments(stripped)) {
        if (!segment.isCode) {
            if (looksLikeTerminalOutput(segment.content))
                items.append({Item::Kind::terminalLog, segment, terminalTitle(segment.content)});
            else
                items.append({Item::Kind::prose, segment, {}});
        } else {
            items.append({isLongCode(segment.content) ? Item::Kind::canvasChip : Item::Kind::codeBlock, segment, {}});
        }
    }
    return items;
}

bool FormattedAgentBubbleModel::isLongCode(const QString& content)
{
    return content.count(u'\n') + 1 >= 6 || Text::length(content) >= 280;
}

bool FormattedAgentBubbleModel::looksLikeTerminalOutput(const QString& text)
{
    if (MessageFormatting::nonEmptyLines(text).size() < 4)
        return false;
    const QString lower = text.toLower();
    for (const char* mark : {"xcodebuild", "command line invocation", "[exit ", "generating plists", "error:"}) {
        if (lower.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

QString FormattedAgentBubbleModel::terminalTitle(const QString& text)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("xcodebuild")))
        return QStringLiteral("Terminal · xcodebuild output");
    if (lower.contains(QLatin1String("error")))
        return QStringLiteral("Terminal · command output");
    return QStringLiteral("Terminal output");
}

QString FormattedAgentBubbleModel::canvasLanguage(const Segment& segment)
{
    return segment.language.isEmpty() ? label(SyntaxLanguage::plain) : segment.language;
}

void FormattedAgentBubbleModel::routeCanvasOnce(const Segment& segment)
{
    if (m_routedCanvas || !m_workspace)
        return;
    m_routedCanvas = true;
    routeToCanvas(segment);
}

void FormattedAgentBubbleModel::routeToCanvas(const Segment& segment) const
{
    if (!m_workspace)
        return;
    m_workspace->setCanvasPath(MessageFormatting::inferPath(segment.language));
    m_workspace->setCanvasContent(segment.content);
    m_workspace->setCanvasLanguage(canvasLanguage(segment));
    m_workspace->setMainPanel(MainPanel::canvas);
}
