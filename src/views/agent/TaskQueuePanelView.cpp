/*
 * Shows a task queue as a header, an empty-state line and one row widget per to-do, either as a
 * card of its own or embedded with a fold chevron. Every change of the queue leads to redraw,
 * which matches the old rows to the new items by id, keeps those whose item is equal, replaces
 * changed ones and adds or removes the rest. Rows come and go with a fade only when the sequence
 * of statuses changed while the panel was visible and unfolded. The add sheet edits a draft held
 * in this class, and submitting it hands the draft to the add callback.
 */
#include "views/agent/TaskQueuePanelView.h"

#include "services/jobs/UserTaskQueue.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/TaskQueuePanelViewAddSheet.h"
#include "views/agent/TaskQueuePanelViewModel.h"
#include "views/agent/TaskQueuePanelViewRow.h"
#include "views/common/PlainButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMultiHash>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr qreal kTodoPanelTextPoints = 12.5;
constexpr int kTodoPanelListAnimationMs = 250;
// The header and the empty-state text come before the rows in the panel's stack.
constexpr int kTodoPanelFirstRowIndex = 2;

QLabel* todoPanelSymbol(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("symbol", name);
    label->setPixmap(StudioIcons::pixmap(name, color, size));
    // The box stays the same size whatever the symbol, so swapping the chevron does not shift the
    // header.
    label->setFixedSize(size, size);
    return label;
}

} // namespace

TaskQueuePanelView::TaskQueuePanelView(const UserTaskQueue& queue, bool embedded, IdAction onCancel, IdAction onDelete,
                                       PriorityAction onPriority, AddAction onAdd, IdAction onRetry,
                                       QWidget* parent)
    : QWidget(parent)
    , m_queue(&queue)
    , m_embedded(embedded)
    , m_onCancel(std::move(onCancel))
    , m_onDelete(std::move(onDelete))
    , m_onPriority(std::move(onPriority))
    , m_onAdd(std::move(onAdd))
    , m_onRetry(std::move(onRetry))
{
    StudioStyle::setForeground(this, StudioTheme::primaryText());
    m_stack = new QVBoxLayout(this);
    const int margin = embedded ? 0 : 12;
    m_stack->setContentsMargins(margin, margin, margin, margin);
    m_stack->setSpacing(embedded ? 6 : 8);
    buildHeader(m_stack);

    m_empty = new QLabel(TaskQueuePanelViewModel::kEmptyText, this);
    m_empty->setWordWrap(true);
    m_empty->setFont(embedded ? StudioFonts::caption() : StudioFonts::system(kTodoPanelTextPoints));
    StudioStyle::setForeground(m_empty, StudioTheme::muted());
    m_stack->addWidget(m_empty);

    connect(&queue, &UserTaskQueue::itemsChanged, this, &TaskQueuePanelView::redraw);
    // Draws the first content. As m_drawnOnce is still false, this fill is not taken for a change
    // and does not animate.
    redraw();
}

TaskQueuePanelView::~TaskQueuePanelView() = default;

void TaskQueuePanelView::buildHeader(QVBoxLayout* stack)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    stack->addLayout(header);

    // Only the embedded form can fold, so m_chevron and m_chevronIcon are set only here.
    if (m_embedded) {
        m_chevron = new PlainButton(this);
        auto* inner = new QHBoxLayout(m_chevron);
        inner->setContentsMargins(0, 0, 0, 0);
        m_chevronIcon = todoPanelSymbol(QStringLiteral("chevron.down"), StudioTheme::muted(), 10, m_chevron);
        inner->addWidget(m_chevronIcon);
        connect(m_chevron, &PlainButton::clicked, this, &TaskQueuePanelView::toggleExpanded);
        header->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }

    header->addWidget(todoPanelSymbol(QStringLiteral("checklist"), StudioTheme::accent(), 11, this), 0,
                      Qt::AlignVCenter);

    const QFont titleFont = m_embedded ? StudioFonts::caption(QFont::DemiBold)
                                       : StudioFonts::system(kTodoPanelTextPoints, QFont::DemiBold);
    auto* title = new QLabel(QStringLiteral("To-dos"), this);
    title->setFont(titleFont);
    header->addWidget(title, 0, Qt::AlignVCenter);

    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("todoCountBadge"));
    m_badge->setFont(StudioFonts::system(10, QFont::Bold));
    m_badge->setContentsMargins(6, 2, 6, 2);
    // Half the badge's height, with the 2 pixels of margin above and below counted in: a font
    // height of 12 gives a radius of 8.
    const int radius = (QFontMetrics(m_badge->font()).height() + 4) / 2;
    // The object name in the selector keeps this rule to the badge. HexArgb writes the alpha
    // first, as #AARRGGBB, which is the order Qt reads.
    m_badge->setStyleSheet(QStringLiteral("QLabel#todoCountBadge { background: %1; border-radius: %2px; color: #ffffff; }")
                               .arg(StudioTheme::withOpacity(StudioTheme::accent(), 0.85).name(QColor::HexArgb))
                               .arg(radius));
    header->addWidget(m_badge, 0, Qt::AlignVCenter);

    header->addStretch(1);

    m_addTask = new PlainButton(this);
    // The visible words belong to a child label and not to the button, so assistive tools get the
    // name from here.
    m_addTask->setAccessibleName(QStringLiteral("Add Task"));
    auto* addInner = new QHBoxLayout(m_addTask);
    addInner->setContentsMargins(0, 0, 0, 0);
    addInner->setSpacing(4);
    const int addIcon = m_embedded ? 11 : 13;
    addInner->addWidget(todoPanelSymbol(QStringLiteral("plus.circle.fill"), StudioTheme::accent(), addIcon, m_addTask),
                        0, Qt::AlignVCenter);
    auto* addText = new QLabel(QStringLiteral("Add Task"), m_addTask);
    addText->setFont(titleFont);
    StudioStyle::setForeground(addText, StudioTheme::accent());
    addInner->addWidget(addText, 0, Qt::AlignVCenter);
    connect(m_addTask, &PlainButton::clicked, this, &TaskQueuePanelView::openAddSheet);
    header->addWidget(m_addTask, 0, Qt::AlignVCenter);
}

QList<TaskQueuePanelViewRow*> TaskQueuePanelView::rowViews() const
{
    return m_rows;
}

void TaskQueuePanelView::redraw()
{
    namespace Rules = TaskQueuePanelViewModel;
    // The queue's own order and window; sorting here again would hide its mistakes.
    const QList<UserTaskItem> items = m_queue ? m_queue->displayItems() : QList<UserTaskItem>();
    const std::optional<QString> count = Rules::countBadgeText(m_queue ? m_queue->todoCount() : 0);
    m_badge->setText(count.value_or(QString()));
    m_badge->setVisible(count.has_value());

    const QList<UserTaskStatus> statuses = Rules::statusSequence(items);
    // The first drawing only records the sequence, since there is nothing earlier to compare it
    // with.
    const bool sequenceChanged = m_drawnOnce && statuses != m_lastStatuses;
    if (sequenceChanged)
        ++m_animatedRedraws;
    // The counter above goes up even for a hidden or folded panel; the fades themselves need rows
    // that can be seen.
    const bool animate = sequenceChanged && isVisible() && m_expanded;
    m_lastStatuses = statuses;
    m_drawnOnce = true;

    // Holds the old rows not yet matched to an item. Each match is taken out, so an old row is
    // used at most once and whatever remains after the loop has left the list.
    QMultiHash<QUuid, TaskQueuePanelViewRow*> previous;
    for (TaskQueuePanelViewRow* row : std::as_const(m_rows))
        previous.insert(row->item().id, row);

    const TaskQueuePanelViewRow::Actions actions{m_onCancel, m_onDelete, m_onPriority, m_onRetry};
    QList<TaskQueuePanelViewRow*> rows;
    rows.reserve(items.size());
    for (const UserTaskItem& item : items) {
        TaskQueuePanelViewRow* kept = nullptr;
        if (auto found = previous.find(item.id); found != previous.end()) {
            kept = found.value();
            previous.erase(found);
        }
        // An equal item keeps its widget, along with any fade still running on it.
        if (kept && kept->item() == item) {
            rows.append(kept);
            continue;
        }
        // Tells a new id from a changed item. Only the new one fades in; a replacement appears at
        // once, so an edit does not look like an insertion.
        const bool inserted = kept == nullptr;
        if (kept) {
            // A changed to-do gets a fresh row in the same place; later, since one of
            // its buttons may be the one whose action brought us here.
            m_stack->removeWidget(kept);
            kept->hide();
            kept->deleteLater();
        }
        auto* row = new TaskQueuePanelViewRow(item, m_embedded, actions, this);
        rows.append(row);
        if (inserted && animate)
            fadeIn(row);
    }
    // These rows have no item any more. A fading row stays in the layout until its animation ends,
    // although it is no longer in m_rows.
    for (TaskQueuePanelViewRow* gone : std::as_const(previous)) {
        if (animate) {
            fadeOut(gone);
        } else {
            m_stack->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
    }

    m_rows = rows;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Only rows out of place move, so a redraw that adds one row stays linear.
        const int index = kTodoPanelFirstRowIndex + int(i);
        // With A, B, C in place and X added after A, A matches, X goes in at index 3, and B and C
        // have then shifted to 4 and 5, where they match without a move. Rows that are fading out
        // do not match either, so they are pushed below the live ones.
        const QLayoutItem* current = m_stack->itemAt(index);
        if (!current || current->widget() != m_rows[i]) {
            m_stack->removeWidget(m_rows[i]);
            m_stack->insertWidget(index, m_rows[i]);
        }
        // A new child of a visible panel stays hidden until it is shown explicitly. In a folded
        // panel the rows are kept up to date but hidden.
        m_rows[i]->setVisible(m_expanded);
    }
    m_empty->setVisible(m_expanded && items.isEmpty());
}

void TaskQueuePanelView::fadeIn(QWidget* row)
{
    // Fades in while it opens downwards from its top edge.
    auto* effect = new QGraphicsOpacityEffect(row);
    effect->setOpacity(0);
    row->setGraphicsEffect(effect);
    // Closed before the panel shows it, so the row does not flash at full height first.
    row->setMaximumHeight(0);
    // As a child of the row, the group goes away with it if the row is deleted during the fade.
    auto* group = new QParallelAnimationGroup(row);
    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(kTodoPanelListAnimationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    auto* open = new QPropertyAnimation(row, "maximumHeight", group);
    open->setDuration(kTodoPanelListAnimationMs);
    open->setStartValue(0);
    const QMargins margins = m_stack->contentsMargins();
    // The row is not in the layout yet and has no useful width of its own, so the width comes from
    // the panel: 300 wide with margins of 12 leaves 276.
    const int width = qMax(1, this->width() - margins.left() - margins.right());
    open->setEndValue(qMax(1, row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height()));
    open->setEasingCurve(QEasingCurve::InOutQuad);
    // The effect and the height cap serve the animation only. With the cap left on, the row could
    // not grow when a narrower panel wraps its text onto more lines.
    connect(group, &QAbstractAnimation::finished, row, [row] {
        row->setGraphicsEffect(nullptr);
        row->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TaskQueuePanelView::fadeOut(TaskQueuePanelViewRow* row)
{
    // No longer a row of the list: it only closes towards its top edge and goes.
    row->setEnabled(false);
    auto* effect = new QGraphicsOpacityEffect(row);
    row->setGraphicsEffect(effect);
    auto* group = new QParallelAnimationGroup(row);
    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(kTodoPanelListAnimationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    auto* close = new QPropertyAnimation(row, "maximumHeight", group);
    close->setDuration(kTodoPanelListAnimationMs);
    // Closing starts from the height the row has now, not from its size hint, which avoids a jump
    // at the first step.
    close->setStartValue(row->height());
    close->setEndValue(0);
    close->setEasingCurve(QEasingCurve::InOutQuad);
    // The callback runs later and must not rely on the layout still existing; the QPointer turns
    // null if it has gone.
    QPointer<QVBoxLayout> stack = m_stack;
    connect(group, &QAbstractAnimation::finished, row, [row, stack] {
        if (stack)
            stack->removeWidget(row);
        row->hide();
        // Deferred because the group that is emitting finished is a child of the row, and deleting
        // the row here would destroy it during its own signal.
        row->deleteLater();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TaskQueuePanelView::toggleExpanded()
{
    if (!m_embedded)
        return;
    m_expanded = !m_expanded;
    const QString symbol = m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    m_chevronIcon->setProperty("symbol", symbol);
    m_chevronIcon->setPixmap(StudioIcons::pixmap(symbol, StudioTheme::muted(), 10));
    // Applies the new fold state to the rows and the empty text. The status sequence is unchanged
    // by a fold itself, so the rows show or hide at once, without a fade.
    redraw();
}

void TaskQueuePanelView::openAddSheet()
{
    // Each opening starts with an empty title and normal priority, whatever was left from a
    // cancelled draft.
    m_newTitle.clear();
    m_newPriority = UserTaskPriority::normal;
    m_showAddSheet = true;
    // The sheet is made once and reused. Its connections belong inside this block, or each opening
    // would add another set and one submit would be handled several times.
    if (!m_sheet) {
        m_sheet = new TaskQueuePanelViewAddSheet(this);
        connect(m_sheet, &TaskQueuePanelViewAddSheet::titleEdited, this, [this](const QString& title) {
            m_newTitle = title;
        });
        connect(m_sheet, &TaskQueuePanelViewAddSheet::priorityChosen, this, [this](UserTaskPriority priority) {
            m_newPriority = priority;
        });
        connect(m_sheet, &TaskQueuePanelViewAddSheet::addRequested, this, &TaskQueuePanelView::submitAddSheet);
        // Cancel, Escape or the window's close button.
        connect(m_sheet, &QDialog::finished, this, [this] {
            // Still true only when the sheet was dismissed, because closeAddSheet clears the flag
            // before it accepts the dialog.
            if (m_showAddSheet) {
                m_showAddSheet = false;
                redraw();
            }
        });
    }
    m_sheet->setTitleText(m_newTitle);
    m_sheet->setPriority(m_newPriority);
    // Unlike exec, open returns at once, so the focus and the redraw below happen while the sheet
    // is up.
    m_sheet->open();
    m_sheet->titleField()->setFocus();
    redraw();
}

void TaskQueuePanelView::submitAddSheet()
{
    // A request that arrives after the sheet was closed adds nothing.
    if (!m_showAddSheet)
        return;
    const std::optional<QString> title = TaskQueuePanelViewModel::titleToAdd(m_newTitle);
    // A title that titleToAdd turns down leaves the sheet open with the draft intact.
    if (!title)
        return;
    if (m_onAdd)
        m_onAdd(*title, m_newPriority);
    closeAddSheet();
}

void TaskQueuePanelView::closeAddSheet()
{
    // Cleared first because accept emits finished straight away; that handler then does nothing
    // and the panel is redrawn once, below.
    m_showAddSheet = false;
    if (m_sheet)
        m_sheet->accept();
    redraw();
}

void TaskQueuePanelView::paintEvent(QPaintEvent*)
{
    // An embedded panel paints no card of its own, in line with its zero margins.
    if (m_embedded)
        return;
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), 10, StudioTheme::chatToolBg(), StudioTheme::border());
}
