#include "views/chat/FormattedAgentBubble.h"

#include "services/chat/MessageFormatting.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/chat/CollapsibleCodeBlock.h"
#include "views/chat/CollapsibleLogBlock.h"
#include "views/common/SelectableTextView.h"
#include "views/workbench/CanvasChatChip.h"

#include <QPainter>
#include <algorithm>
#include <QVBoxLayout>

using Item = FormattedAgentBubbleModel::Item;

FormattedAgentBubble::FormattedAgentBubble(WorkspaceStore* workspace, const QString& text, QWidget* parent,
                                           Prose prose)
    : QWidget(parent)
    , m_model(workspace)
    , m_prose(prose)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(12);
    m_layout->setAlignment(Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setText(text);
}

void FormattedAgentBubble::setText(const QString& text)
{
    // The same text again keeps the views, and with them what the user unfolded.
    if (m_built && text == m_model.text())
        return;
    m_textArrived = m_built;
    m_built = true;
    m_model.setText(text);
    rebuild();
}

void FormattedAgentBubble::setTopRoom(int room)
{
    if (room == m_topRoom)
        return;
    m_topRoom = room;
    if (!m_model.isEmpty()) {
        const QMargins margins = m_layout->contentsMargins();
        m_layout->setContentsMargins(margins.left(), std::max(margins.left(), room), margins.right(), margins.bottom());
    }
}

void FormattedAgentBubble::rebuild()
{
    while (QLayoutItem* old = m_layout->takeAt(0)) {
        // Later: the rebuild may run inside a signal of one of these views.
        if (QWidget* view = old->widget()) {
            view->hide();
            view->setParent(nullptr);
            view->deleteLater();
        }
        delete old;
    }
    // An empty message draws nothing: no frame, no margins.
    const int margin = m_model.isEmpty() ? 0 : 14;
    m_layout->setContentsMargins(margin, m_model.isEmpty() ? 0 : std::max(margin, m_topRoom), margin, margin);
    m_madeViews = 0;
    makeMoreViews();
    update();
}

void FormattedAgentBubble::makeMoreViews()
{
    const QList<Item>& items = m_model.items();
    const qsizetype end = std::min(items.size(), m_madeViews + viewsPerTurn);
    for (; m_madeViews < end; ++m_madeViews)
        m_layout->addWidget(makeView(items[m_madeViews]));
    if (m_madeViews < items.size())
        m_makeLater.request();
}

QWidget* FormattedAgentBubble::makeView(const Item& item)
{
    const MessageFormatting::Segment& segment = item.segment;
    switch (item.kind) {
    case Item::Kind::terminalLog:
        return new CollapsibleLogBlock(FormattedAgentBubbleModel::terminalTitle(segment.content), segment.content,
                                       QStringLiteral("terminal"), StudioTheme::systemGreen(), false, this);
    case Item::Kind::codeBlock:
        return new CollapsibleCodeBlock(segment.language, segment.content,
                                        FormattedAgentBubbleModel::isLongCode(segment.content), this);
    case Item::Kind::canvasChip: {
        auto* chip = new CanvasChatChip(MessageFormatting::inferPath(segment.language), segment.content,
                                        segment.language, [this, segment] { m_model.routeToCanvas(segment); },
                                        this);
        // Only text that arrives while the bubble is shown (a reply being written) offers the
        // canvas: a bubble made for a row scrolled into view, or a chat opened again, is no
        // step of the agent's, and the centre stays where the user left it.
        if (m_textArrived)
            connect(chip, &CanvasChatChip::appeared, this, [this, segment] { m_model.routeCanvasOnce(segment); });
        return chip;
    }
    case Item::Kind::prose:
        break;
    }
    auto* prose = new SelectableTextView(SelectableTextView::Wrap::widgetWidth, 0, this);
    prose->setFont(StudioFonts::system(14.5));
    prose->setTextColor(StudioTheme::primaryText());
    prose->setLineSpacing(5);
    if (m_prose == Prose::marked)
        prose->setMarkedContent(segment.content);
    else
        prose->setContent(segment.content);
    return prose;
}

void FormattedAgentBubble::paintEvent(QPaintEvent*)
{
    if (m_model.isEmpty())
        return;
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), 12, StudioTheme::chatAssistantBg(), StudioTheme::border());
}
