/*
 * Draws the card of the current run from its inputs and reads the folded state back from the
 * embedder's binding whenever it is needed. New content goes through rebuild(): clear() takes out
 * what cannot stay, the first section is chosen and put at the front of the column, syncTaskRows()
 * places the task rows after it, and applyExpanded() brings the parts up to the folded state. The
 * timeline and matching task rows are carried over between rebuilds, while the "Done" header and
 * its lines are made anew.
 */
#include "views/agent/DerozuLiveChatPanel.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/common/ColorDot.h"
#include "views/common/HeightCachedLabel.h"
#include "views/common/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

namespace LiveModel = DerozuLiveChatPanelViewModel;

constexpr int kLivePanelPadding = 12;
constexpr qreal kLivePanelRadius = 12;
constexpr int kLivePanelChevron = 10;
// Milliseconds the legacy lines take to unfold; folding hides them at once.
constexpr int kLivePanelFoldMs = 200;

} // namespace

DerozuLiveChatPanel::DerozuLiveChatPanel(DerozuLiveChatPanelInputs inputs, Binding expanded, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_expanded(std::move(expanded))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kLivePanelPadding, kLivePanelPadding, kLivePanelPadding, kLivePanelPadding);
    m_column->setSpacing(10);
    // Comes last because it fills m_column and reads the inputs and the binding set above.
    rebuild();
}

bool DerozuLiveChatPanel::isExpanded() const
{
    // Without a getter the block counts as unfolded.
    return m_expanded.get ? m_expanded.get() : true;
}

void DerozuLiveChatPanel::setInputs(const DerozuLiveChatPanelInputs& inputs)
{
    // Equal inputs must not reach rebuild(), which would delete and remake the legacy header and
    // lines for nothing.
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    rebuild();
}

void DerozuLiveChatPanel::refreshExpanded()
{
    applyExpanded();
}

void DerozuLiveChatPanel::toggleExpanded()
{
    // Read before the setter runs, since the setter may change what isExpanded() returns.
    const bool unfold = !isExpanded();
    if (m_expanded.set)
        m_expanded.set(unfold);
    // Goes by what the embedder now reports, not by the value just asked for.
    applyExpanded();
    // The state is asked for again because the embedder may not have taken the change. The
    // animation starts only after applyExpanded() has made the lines visible.
    if (unfold && isExpanded() && m_legacyLines)
        DeepReasoningTimelineView::revealAnimated(m_legacyLines, kLivePanelFoldMs);
}

void DerozuLiveChatPanel::clear()
{
    // The timeline outlives a rebuild while it stays the first section, so that its
    // unfolded rows and research notes stay as the user left them; the task rows are
    // matched up with the new tasks afterwards.
    QList<QWidget*> doomed;
    // Widgets are only collected here and removed in the loop below, because taking an item out
    // during the walk would shift the indexes of those after it.
    for (int index = 0; index < m_column->count(); ++index) {
        QWidget* widget = m_column->itemAt(index)->widget();
        if (widget && widget != m_timeline && !m_taskRows.contains(widget))
            doomed.append(widget);
    }
    for (QWidget* widget : doomed) {
        m_column->removeWidget(widget);
        delete widget;
    }
    // These pointed into the widgets just deleted. Null tells applyExpanded() and the accessors
    // that no legacy section is drawn.
    m_legacyHeader = nullptr;
    m_legacyChevron = nullptr;
    m_legacyTitle = nullptr;
    m_legacyLines = nullptr;
    m_legacyLineLabels.clear();
}

void DerozuLiveChatPanel::syncTaskRows()
{
    // A step mostly changes a task's texts: the row of a task already drawn takes them
    // in place, and only new tasks (or ones that gain or lose a part) get a row built.
    QList<QWidget*> previous = std::move(m_taskRows);
    // A moved-from list has no promised content, so it is emptied before the new rows go in.
    m_taskRows.clear();
    for (const DerozuActiveTask& task : std::as_const(m_visibleTasks)) {
        QWidget* row = nullptr;
        for (qsizetype i = 0; i < previous.size(); ++i) {
            // The cast holds because this method alone fills m_taskRows, and only with
            // DerozuTaskRowView objects.
            auto* old = static_cast<DerozuTaskRowView*>(previous[i]);
            // When setTask() returns false the old row stays in `previous`, a new one is built for
            // the task, and the old one is deleted below.
            if (old->task().id == task.id && old->setTask(task)) {
                row = old;
                // Taken out so that no second task can claim the same row, and so that the
                // clean-up below spares it.
                previous.removeAt(i);
                break;
            }
        }
        if (!row)
            row = new DerozuTaskRowView(task, false, nullptr, this);
        m_taskRows.append(row);
    }
    // What is left belongs to tasks that are gone or whose row could not take the new state.
    for (QWidget* row : std::as_const(previous)) {
        m_column->removeWidget(row);
        delete row;
    }
    // The rows follow the first section, in task order: taking them out and putting
    // them back moves layout items only.
    for (QWidget* row : std::as_const(m_taskRows))
        m_column->removeWidget(row);
    // Appending leaves the first section, already in the column, ahead of the rows.
    for (QWidget* row : std::as_const(m_taskRows))
        m_column->addWidget(row);
}

void DerozuLiveChatPanel::rebuild()
{
    clear();
    m_visibleTasks = LiveModel::visibleTasks(m_inputs);
    // Judges the same list that is drawn, rather than asking for the visible tasks a second time.
    m_drawn = LiveModel::isDrawn(m_inputs, m_visibleTasks);
    const LiveModel::FirstSection first = LiveModel::firstSection(m_inputs);

    if (first == LiveModel::FirstSection::timeline) {
        if (m_timeline) {
            m_timeline->setInputs(LiveModel::timelineInputs(m_inputs));
        } else {
            // The timeline writes the same folded state; the block follows at once.
            Binding shared{m_expanded.get, [this](bool value) {
                               // The embedder's state is written first, because applyExpanded()
                               // reads it back to refresh the timeline.
                               if (m_expanded.set)
                                   m_expanded.set(value);
                               applyExpanded();
                           }};
            m_timeline = new DeepReasoningTimelineView(LiveModel::timelineInputs(m_inputs), std::move(shared), this);
            m_column->insertWidget(0, m_timeline);
        }
    } else {
        // Deleting null does nothing, so this also covers a block that had no timeline. The
        // unfolded rows and notes kept in the timeline are lost with it.
        delete m_timeline;
        m_timeline = nullptr;
        if (first == LiveModel::FirstSection::legacy)
            buildLegacy();
    }

    syncTaskRows();
    // Needed after each build: a new legacy chevron has no picture until this sets one.
    applyExpanded();

    // Hides only a block that is not hidden already and remembers having done so. The branch below
    // then shows again just what this rule hid, not a block that was hidden from elsewhere.
    if (!m_drawn && !isHidden()) {
        hide();
        m_hiddenByRule = true;
    } else if (m_drawn && m_hiddenByRule) {
        m_hiddenByRule = false;
        show();
    }
    update();
}

void DerozuLiveChatPanel::buildLegacy()
{
    auto* button = new PlainButton(this);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_legacyChevron = new QLabel(button);
    // Lets clicks on the chevron pass through to the button around it; the title needs the same.
    m_legacyChevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_legacyChevron, 0, Qt::AlignVCenter);
    m_legacyTitle = new QLabel(LiveModel::headerLabel(), button);
    m_legacyTitle->setTextFormat(Qt::PlainText);
    m_legacyTitle->setFont(StudioFonts::caption(QFont::DemiBold));
    m_legacyTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    StudioStyle::setForeground(m_legacyTitle, StudioTheme::muted());
    row->addWidget(m_legacyTitle, 0, Qt::AlignVCenter);
    row->addStretch(1);
    connect(button, &QAbstractButton::clicked, this, &DerozuLiveChatPanel::toggleExpanded);
    m_legacyHeader = button;
    // Inserted by index, because task rows kept by clear() are still in the column at this point.
    m_column->insertWidget(0, button);

    // One container for all the lines, so that folding and the unfolding animation work on a
    // single widget.
    m_legacyLines = new QWidget(this);
    auto* stack = new QVBoxLayout(m_legacyLines);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    for (const AgentThinkingLine& line : LiveModel::legacyLines(m_inputs.lines)) {
        auto* entry = new QHBoxLayout;
        entry->setSpacing(6);
        // Level with the first line of the text beside it.
        auto* dot = new ColorDot(LiveModel::dotColor(line.kind), QSize(5, 10), QRectF(0, 5, 5, 5), m_legacyLines);
        entry->addWidget(dot, 0, Qt::AlignTop);
        auto* text = new HeightCachedLabel(line.text, m_legacyLines);
        // Characters that look like markup are shown as written instead of being interpreted.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(StudioFonts::caption());
        StudioStyle::setForeground(text, StudioTheme::muted());
        entry->addWidget(text, 1, Qt::AlignTop);
        stack->addLayout(entry);
        m_legacyLineLabels.append(text);
    }
    m_column->insertWidget(1, m_legacyLines);
}

void DerozuLiveChatPanel::applyExpanded()
{
    const bool unfolded = isExpanded();
    // The timeline and the legacy parts do not exist together, so each is tested before use.
    if (m_timeline)
        m_timeline->refreshExpanded();
    if (m_legacyChevron) {
        m_legacyChevron->setPixmap(StudioIcons::pixmap(
            unfolded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), StudioTheme::muted(),
            kLivePanelChevron));
    }
    if (m_legacyLines)
        m_legacyLines->setVisible(unfolded);
}

void DerozuLiveChatPanel::paintEvent(QPaintEvent* event)
{
    (void)event;
    // Painted on the panel itself, so the child widgets come out on top of the card.
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), kLivePanelRadius, StudioTheme::withOpacity(StudioTheme::panel(), 0.55),
                           StudioTheme::withOpacity(StudioTheme::systemPurple(), 0.25));
}
