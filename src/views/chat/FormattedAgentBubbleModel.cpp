#include "views/chat/FormattedAgentBubbleModel.h"

#include "platform/Text.h"
#include "services/workspace/SyntaxLanguage.h"
#include "services/workspace/WorkspaceStore.h"

#include <QByteArrayView>

using MessageFormatting::Segment;

namespace {

// The text as toLower() would read it for finding the ASCII marks of command output, one
// byte a character and without case tables: prose can be megabytes. No character outside
// ASCII lowers into a mark: KELVIN SIGN becomes "k" (kept so), and "\u0130" becomes "i"
// and a combining dot that no mark holds; every other one stands for a byte no mark holds.
QByteArray asciiLowered(const QString& text)
{
    QByteArray lowered(text.size(), Qt::Uninitialized);
    char* out = lowered.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            *out++ = char(u + (u'a' - u'A'));
        else if (u < 0x80)
            *out++ = char(u);
        else
            *out++ = u == 0x212A ? 'k' : '\x01';
    }
    return lowered;
}

bool hasEnoughLinesForLog(const QString& text)
{
    return MessageFormatting::hasNonEmptyLines(text, 4);
}

// A mark of command output in the lowered text; asked only of a text of enough lines.
bool holdsOutputMark(QByteArrayView lowered)
{
    for (const char* mark : {"xcodebuild", "command line invocation", "[exit ", "generating plists", "error:"}) {
        if (lowered.contains(QByteArrayView(mark)))
            return true;
    }
    return false;
}

QString terminalTitle(QByteArrayView lowered)
{
    if (lowered.contains(QByteArrayView("xcodebuild")))
        return QStringLiteral("Terminal · xcodebuild output");
    if (lowered.contains(QByteArrayView("error")))
        return QStringLiteral("Terminal · command output");
    return QStringLiteral("Terminal output");
}

} // namespace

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
    items.reserve(MessageFormatting::segmentBound(stripped));
    MessageFormatting::forEachSegment(stripped, [&items](Segment&& segment) {
        if (!segment.isCode) {
            // Most prose is a line or two, and is no log: only a text of enough lines is
            // lowered to look for the marks of command output.
            const bool log = looksLikeTerminalOutput(segment.content);
            items.append({log ? Item::Kind::terminalLog : Item::Kind::prose, std::move(segment)});
        } else {
            const Item::Kind kind = isLongCode(segment.content) ? Item::Kind::canvasChip : Item::Kind::codeBlock;
            items.append({kind, std::move(segment)});
        }
    });
    return items;
}

bool FormattedAgentBubbleModel::isLongCode(const QString& content)
{
    constexpr qsizetype longLength = 280;
    if (content.count(u'\n') + 1 >= 6)
        return true;
    // A character is one UTF-16 unit or more, and counting them is costly: only a text
    // of enough units can hold enough, and only its first characters need counting.
    if (content.size() < longLength)
        return false;
    const QString head = Text::prefix(content, longLength);
    return head.size() < content.size() || Text::length(head) >= longLength;
}

bool FormattedAgentBubbleModel::looksLikeTerminalOutput(const QString& text)
{
    return hasEnoughLinesForLog(text) && holdsOutputMark(asciiLowered(text));
}

QString FormattedAgentBubbleModel::terminalTitle(const QString& text)
{
    return ::terminalTitle(asciiLowered(text));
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
    // Shown as the reply comes into view, not asked for: an editor being typed in keeps the centre.
    m_workspace->offerCanvas(MessageFormatting::inferPath(segment.language), segment.content, canvasLanguage(segment));
}

void FormattedAgentBubbleModel::routeToCanvas(const Segment& segment) const
{
    if (!m_workspace)
        return;
    m_workspace->openInCanvas(MessageFormatting::inferPath(segment.language), segment.content, canvasLanguage(segment));
}
