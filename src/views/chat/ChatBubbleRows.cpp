/*
 * Builds the simpler transcript rows as free functions that turn a message into a widget owned by
 * the given parent. Titles, symbols and unfolded texts come from ChatBubbleRules, while the
 * functions here settle colours, margins and the widget type. Apart from the plan and canvas rows,
 * which are handed a way to act on the engine or workspace, the functions pass on only what is to
 * be displayed.
 */
#include "views/chat/ChatBubbleRows.h"

#include "services/engine/runs/RunCommands.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/agent/PlanChoiceView.h"
#include "views/chat/ChatBubbleRules.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/ChatRoundedCard.h"
#include "views/chat/CollapsibleLogBlock.h"
#include "views/chat/FormattedAgentBubble.h"
#include "views/workbench/CanvasChatChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ChatBubbleRows {

QWidget* toolLog(const ChatMessage& message, QWidget* parent)
{
    // The title is a shortened first line, but the whole text is passed as content, so nothing is
    // lost by the cut. For "Read main.cpp" followed by more lines, the title is "Read main.cpp"
    // and the symbol "doc.text".
    return new CollapsibleLogBlock(ChatBubbleRules::toolLogTitle(message.text), message.text,
                                   ChatBubbleRules::toolLogIcon(message.text), StudioTheme::systemGreen(), false,
                                   parent);
}

QWidget* workTrace(const ChatMessage& message, QWidget* parent)
{
    // Without a work item there is no label, kind or detail to fold, so the text itself becomes a
    // wrapped line.
    if (!message.workItem) {
        QLabel* line = ChatPanelText::label(message.text, StudioFonts::system(12.5), StudioTheme::muted(), parent);
        line->setWordWrap(true);
        return line;
    }
    const AgentWorkItem& item = *message.workItem;
    auto* row = new QWidget(parent);
    auto* inset = new QHBoxLayout(row);
    // The block sits in a wrapper only to gain 4 points at either side; the wrapper is the row
    // that is returned.
    inset->setContentsMargins(4, 0, 4, 0);
    inset->addWidget(new CollapsibleLogBlock(item.label, ChatBubbleRules::workTraceContent(item), icon(item.kind),
                                             StudioTheme::systemCyan(), false, row));
    return row;
}

QWidget* jobComplete(WorkspaceStore& workspace, const ChatMessage& message, QWidget* parent)
{
    const QColor green = StudioTheme::systemGreen();
    // Fill and border are the same green at different opacities, so the card's tint follows the
    // theme's colour.
    auto* card = new ChatRoundedCard(12, StudioTheme::withOpacity(green, 0.12), StudioTheme::withOpacity(green, 0.45),
                                     parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(new FormattedAgentBubble(&workspace, message.text, card));
    return card;
}

QWidget* jobProgress(const ChatMessage& message, QWidget* parent)
{
    const QColor cyan = StudioTheme::systemCyan();
    auto* strip = new ChatRoundedCard(8, StudioTheme::withOpacity(cyan, 0.10), StudioTheme::withOpacity(cyan, 0.35),
                                      parent);
    auto* inset = new QHBoxLayout(strip);
    inset->setContentsMargins(12, 10, 12, 10);
    QLabel* text = ChatPanelText::label(message.text, StudioFonts::system(12.5, QFont::DemiBold), cyan, strip);
    // Wrapping lets a long progress text grow downwards, and the stretch factor below gives the
    // label the full width of the strip to wrap in.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    inset->addWidget(text, 1);
    return strip;
}

QWidget* canvas(WorkspaceStore& workspace, const ChatMessage& message, QWidget* parent)
{
    const std::optional<QString> path = message.canvasPath;
    const QString content = message.canvasContent.value_or(QString());
    const QString language = ChatBubbleRules::canvasLanguage(path);
    // The closure can outlive this call and the message, so it holds its own copies of the path,
    // content and language. The workspace is held through a QPointer, which becomes null when the
    // store is destroyed, and a click then does nothing.
    QPointer<WorkspaceStore> store(&workspace);
    auto open = [store, path, content, language] {
        if (store)
            store->openInCanvas(path, content, language);
    };
    // Only the button opens the canvas: the agent's write that added this row offered it
    // already, and a row coming into view (scrolled to, or a chat opened again) is no step
    // of the agent's nor a choice of the user's.
    return new CanvasChatChip(path, content, language, open, parent);
}

QWidget* planChoice(RunCommands& runs, const ChatMessage& message, QWidget* parent)
{
    // The message must hold a choice, since the optional is dereferenced unchecked; the factory
    // ensures this through showsNothing(). The resolution is passed too, so a card made anew for
    // an answered plan starts with its answer.
    return new PlanChoiceView(runs, *message.planChoice, message.planChoiceResolved,
                              message.planChoiceSelectionLabel, parent);
}

} // namespace ChatBubbleRows
