/*
 * Shows a reasoning trace as a header built once and a body whose sections come and go with the
 * inputs. New inputs are derived into `m_derived`, each section is then made, updated or dropped
 * to match, and the survivors are put in reading order. The header is applied after that, since
 * its text comes from the same derived data. The fold of the whole timeline lives in the caller's
 * binding, while the folds of single rows and of the research notes live in the view and so
 * outlast the widgets they apply to. Clicks change these folds and animate only what opens.
 */
#include "views/agent/DeepReasoningTimelineView.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuSpinningDots.h"
#include "views/agent/TimelineTraceRows.h"
#include "views/common/HeightCachedLabel.h"
#include "views/common/SelectableTextView.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PlainButton.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <utility>

namespace {

namespace Model = DeepReasoningTimelineViewModel;

constexpr int kTimelineSmallIcon = 10;  // caption-2 symbols
constexpr int kTimelineCaptionIcon = 11; // caption symbols
// Durations in milliseconds for opening the body, a trace row and the research notes.
constexpr int kTimelineHeaderFoldMs = 200;
constexpr int kTimelineRowFoldMs = 150;
constexpr int kTimelineResearchFoldMs = 250;

QLabel* timelineText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new HeightCachedLabel(text, parent);
    // Plain format shows tags in a model's or tool's text as characters instead of rendering them.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    StudioStyle::setForeground(label, color);
    return label;
}

QLabel* timelineSymbol(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(StudioIcons::pixmap(name, color, size));
    // Lets a click on the symbol fall through to the widget under it, so that a symbol inside a
    // button does not leave a dead spot.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A symbol aligned with the first line of the text beside it.
QWidget* timelineTopSymbol(const QString& name, const QColor& color, int size, int topPadding, int width,
                           QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, topPadding, 0, 0);
    column->setSpacing(0);
    column->addWidget(timelineSymbol(name, color, size, holder), 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch takes the spare height when the text beside the symbol wraps, so the symbol
    // stays at the first line.
    column->addStretch(1);
    // A width of 0 leaves the holder as wide as its symbol.
    if (width > 0)
        holder->setFixedWidth(width);
    return holder;
}

// The badge group is put at `index` of `row`; none when the event has no badges.
QWidget* addTimelineBadges(QHBoxLayout* row, const AgentTraceEvent& event, QWidget* parent, int index = -1)
{
    const QList<Model::DiffBadge> badges = Model::diffBadges(event);
    if (badges.isEmpty())
        return nullptr;
    auto* group = new QWidget(parent);
    group->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(group);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    for (const Model::DiffBadge& badge : badges)
        line->addWidget(timelineText(badge.text, StudioFonts::monospaced(10, QFont::DemiBold), badge.color, group),
                        0, Qt::AlignVCenter);
    // Index -1 appends, which suits a row still being filled; index 0 puts a replacement group in
    // front of the stretch that already ends the row.
    row->insertWidget(index, group, 0, Qt::AlignVCenter);
    return group;
}

// A painted rounded fill behind the "Now" card.
class TimelineNowCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StudioTheme::withOpacity(StudioTheme::systemBlue(), 0.06));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

DeepReasoningTimelineView::DeepReasoningTimelineView(DeepReasoningTimelineInputs inputs, Binding expanded,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_expanded(std::move(expanded))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    buildHeader(column);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(10);
    column->addWidget(m_body);

    // The body goes first: it fills `m_derived`, from which applyHeader takes the title.
    rebuildBody();
    applyHeader();
}

bool DeepReasoningTimelineView::isExpanded() const
{
    // Without a getter the timeline counts as unfolded, and it stays open whatever is clicked.
    return m_expanded.get ? m_expanded.get() : true;
}

void DeepReasoningTimelineView::setInputs(const DeepReasoningTimelineInputs& inputs)
{
    // Equal inputs leave the widgets untouched, so a caller may pass the same state repeatedly
    // without causing a new derivation or layout.
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    rebuildBody();
    applyHeader();
}

void DeepReasoningTimelineView::refreshExpanded()
{
    // Reads the binding again after its value changed elsewhere. The body appears or disappears at
    // once, without the animation a click gives.
    applyHeader();
}

void DeepReasoningTimelineView::toggleExpanded()
{
    const bool unfold = !isExpanded();
    if (m_expanded.set)
        m_expanded.set(unfold);
    // The state is read back from the binding rather than assumed, since a missing or unwilling
    // setter may leave it as it was. Only a body that really opened is animated, and applyHeader
    // has to show it first so that it can be measured.
    applyHeader();
    if (unfold && isExpanded())
        revealAnimated(m_body, kTimelineHeaderFoldMs);
}

void DeepReasoningTimelineView::toggleEvent(const QUuid& id)
{
    // A row without details must not enter the set of unfolded ids, or it would open by itself if
    // details arrived later.
    if (!m_traceRowsView || !m_traceRowsView->rowHasDetails(id))
        return;
    // The removal doubles as the test: it succeeds only if the row was unfolded, and then the
    // click folds it. Otherwise the id is recorded, so that syncTraceList can unfold the row again
    // after later steps.
    if (m_expandedEventIDs.remove(id)) {
        m_traceRowsView->setUnfolded(id, false);
        return;
    }
    m_expandedEventIDs.insert(id);
    if (QWidget* details = m_traceRowsView->setUnfolded(id, true))
        revealAnimated(details, kTimelineRowFoldMs);
}

void DeepReasoningTimelineView::toggleResearch()
{
    // The flag flips even when no notes are on show; makeResearchBlock reads it when it next
    // builds them.
    m_expandedResearch = !m_expandedResearch;
    if (!m_researchText)
        return;
    m_researchChevron->setPixmap(StudioIcons::pixmap(
        m_expandedResearch ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
        StudioTheme::secondaryText(), kTimelineSmallIcon));
    if (m_expandedResearch)
        revealAnimated(m_researchText, kTimelineResearchFoldMs);
    else
        m_researchText->hide();
}

QList<QUuid> DeepReasoningTimelineView::rowIDs() const
{
    return m_traceRowsView ? m_traceRowsView->rowIDs() : QList<QUuid>();
}

QWidget* DeepReasoningTimelineView::rowDetails(const QUuid& id) const
{
    return m_traceRowsView ? m_traceRowsView->rowDetails(id) : nullptr;
}

// Opens a widget by raising its maximum height from 0 to its natural height. With a target of 120
// over 200 ms, the easing gives a cap of 15 after 50 ms, 60 after 100 ms and 120 at the end. The
// layout follows the cap, so the sections below slide down with it.
void DeepReasoningTimelineView::revealAnimated(QWidget* widget, int durationMs)
{
    widget->show();
    // A shown widget is still not visible while one of its ancestors is hidden, for example inside
    // a folded body. Returning here leaves its maximum height uncapped.
    if (!widget->isVisible())
        return; // not on screen: nothing to animate
    // Wrapped text needs the height for its present width; its size hint alone may assume another
    // width and end the animation too short or too tall.
    const int target = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                                                   : widget->sizeHint().height();
    // The widget owns the animation, so a section dropped halfway through takes its animation with
    // it.
    auto* grow = new QVariantAnimation(widget);
    grow->setDuration(durationMs);
    grow->setEasingCurve(QEasingCurve::InOutQuad);
    grow->setStartValue(0);
    grow->setEndValue(qMax(0, target));
    QPointer<QWidget> guarded(widget);
    connect(grow, &QVariantAnimation::valueChanged, widget, [guarded](const QVariant& value) {
        if (guarded)
            guarded->setMaximumHeight(value.toInt());
    });
    // Lifts the cap at the end. Otherwise the widget would stay limited to the height measured at
    // the start, and text that grows in a later step would be cut off.
    connect(grow, &QVariantAnimation::finished, widget, [guarded] {
        if (guarded)
            guarded->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

void DeepReasoningTimelineView::buildHeader(QVBoxLayout* column)
{
    auto* button = new PlainButton(this);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The chevron's direction and the empty title below are only starting values; applyHeader sets
    // both before the constructor returns.
    m_headerChevron = timelineSymbol(QStringLiteral("chevron.down"), StudioTheme::tertiaryText(), kTimelineSmallIcon,
                                     button);
    row->addWidget(m_headerChevron, 0, Qt::AlignVCenter);
    row->addWidget(timelineSymbol(QStringLiteral("brain.head.profile"), StudioTheme::systemPurple(),
                                  kTimelineCaptionIcon, button),
                   0, Qt::AlignVCenter);
    m_headerTitle = timelineText(QString(), StudioFonts::caption(QFont::DemiBold), StudioTheme::secondaryText(),
                                 button);
    // The title, like the spinner below, passes the mouse on, so the whole header row acts as one
    // button.
    m_headerTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_headerTitle, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_spinner = new DerozuSpinningDots(button);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    connect(button, &QAbstractButton::clicked, this, &DeepReasoningTimelineView::toggleExpanded);
    m_headerButton = button;
    column->addWidget(button);
}

void DeepReasoningTimelineView::applyHeader()
{
    // Brings the header in line with three sources: the fold from the binding, the title from
    // `m_derived` and the spinner from the running flag. Folding only hides the body, so its
    // sections keep being updated while out of sight.
    const bool unfolded = isExpanded();
    m_headerChevron->setPixmap(StudioIcons::pixmap(
        unfolded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), StudioTheme::tertiaryText(),
        kTimelineSmallIcon));
    m_headerTitle->setText(m_derived.headerText);
    m_spinner->setVisible(m_inputs.isRunning);
    m_body->setVisible(unfolded);
}

void DeepReasoningTimelineView::dropSection(QWidget*& section)
{
    // Deleting a widget takes it out of the body's layout.
    delete section;
    // The pointer is taken by reference so that the member itself becomes null, which rebuildBody
    // reads as "not built". A section that is already null passes through harmlessly. Pointers to
    // widgets inside the section are left for the caller to clear.
    section = nullptr;
}

void DeepReasoningTimelineView::rebuildBody()
{
    // A step changes a text or two of the body: the sections that stay take their new
    // texts in place, and only a section that appears (or whose list changed) is made,
    // so that a step does not build, measure and lay out the whole body again.
    m_derived = Model::derive(m_inputs);
    // The flags decide for each section between three cases: not wanted, so dropped; wanted but
    // absent, so made; wanted and present, so updated.
    const Model::Sections& shown = m_derived.sections;

    if (!shown.explored) {
        dropSection(m_exploredRow);
        // The label was a child of the deleted row, so its pointer has to be cleared with it.
        m_explored = nullptr;
    } else if (!m_exploredRow) {
        m_exploredRow = makeExploredRow(m_body);
    } else {
        m_explored->setText(m_inputs.exploredSummary);
    }

    // The investigation is dereferenced only when its section is shown; this relies on derive
    // setting that flag only when there is one.
    const QString investigation = shown.investigation ? m_derived.latestInvestigation->title : QString();
    if (!shown.investigation) {
        // The member is a QLabel pointer and cannot bind to dropSection's QWidget pointer
        // reference. The exchange clears the member and hands the widget over in a local of the
        // right type.
        QWidget* label = std::exchange(m_investigation, nullptr);
        dropSection(label);
    } else if (!m_investigation) {
        m_investigation = timelineText(investigation, StudioFonts::caption(), StudioTheme::primaryText(), m_body);
        m_investigation->setWordWrap(true);
    } else {
        m_investigation->setText(investigation);
    }

    if (shown.traceList) {
        syncTraceList();
    } else {
        // No list: its rows go with it.
        delete m_traceList;
        // The card, its label and badges and the rows view all lived under the deleted list. Each
        // pointer is cleared, as is the remembered event, so that the next list builds its own
        // card instead of updating a deleted one.
        m_traceList = nullptr;
        m_traceRows = nullptr;
        m_traceRowsView = nullptr;
        m_nowCard = nullptr;
        m_nowLabel = nullptr;
        m_nowBadgeRow = nullptr;
        m_nowBadges = nullptr;
        m_nowEvent.reset();
    }

    // The placeholder gives way as soon as there is a trace list, even if its own flag is still
    // set.
    if (shown.traceList || !shown.placeholder) {
        QWidget* label = std::exchange(m_placeholder, nullptr);
        dropSection(label);
    } else if (!m_placeholder) {
        QFont italic = StudioFonts::caption();
        italic.setItalic(true);
        m_placeholder = timelineText(QStringLiteral("Building reasoning trace\u2026"), italic,
                                     StudioTheme::secondaryText(), m_body);
    }

    if (!shown.nextStep) {
        dropSection(m_nextRow);
        m_nextStep = nullptr;
    } else if (!m_nextRow) {
        m_nextRow = makeNextRow(m_body);
    } else {
        m_nextStep->setText(QStringLiteral("Next: ") + m_inputs.plannedNextStep);
    }

    // The task block is not updated in place. If one task of five changes its status, the whole
    // block is deleted here and made again below from the new list. The mark and title lists must
    // be emptied at the same time, as they point into the deleted block.
    if (!shown.todos || m_todosShown != m_inputs.todos) {
        dropSection(m_todoBlock);
        m_todoMarks.clear();
        m_todoTitles.clear();
        m_todosShown.clear();
    }
    if (shown.todos && !m_todoBlock) {
        m_todoBlock = makeTodoBlock(m_body);
        // Remembers which tasks the block was built from; the comparison above depends on it.
        m_todosShown = m_inputs.todos;
    }

    // `m_expandedResearch` is left alone when the notes go, so notes that return later open or
    // stay folded as the user left them.
    if (!shown.research) {
        dropSection(m_researchBlock);
        m_researchButton = nullptr;
        m_researchChevron = nullptr;
        m_researchText = nullptr;
    } else if (!m_researchBlock) {
        m_researchBlock = makeResearchBlock(m_body);
    } else if (m_researchText->content() != m_inputs.researchPreview) {
        m_researchText->setContent(m_inputs.researchPreview);
    }

    // Lists the sections from top to bottom, leaving out the absent ones. The casts give the
    // entries one pointer type, without which the braced list would not compile.
    QList<QWidget*> order;
    for (QWidget* section : {static_cast<QWidget*>(m_exploredRow), static_cast<QWidget*>(m_investigation), m_traceList,
                             static_cast<QWidget*>(m_placeholder), m_nextRow, m_todoBlock, m_researchBlock}) {
        if (section)
            order.append(section);
    }
    placeInOrder(m_bodyLayout, order);
}

QWidget* DeepReasoningTimelineView::makeExploredRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(timelineSymbol(QStringLiteral("folder.badge.gearshape"), StudioTheme::secondaryText(),
                                   kTimelineSmallIcon, row),
                    0, Qt::AlignVCenter);
    // Kept as a member so that rebuildBody can change the summary without making the row again.
    m_explored = timelineText(m_inputs.exploredSummary, StudioFonts::caption(), StudioTheme::secondaryText(), row);
    line->addWidget(m_explored, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return row;
}

QWidget* DeepReasoningTimelineView::makeNowCard(const AgentTraceEvent& event, QWidget* parent)
{
    auto* card = new TimelineNowCard(parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(timelineTopSymbol(QStringLiteral("scope"), StudioTheme::systemBlue(), kTimelineSmallIcon, 2, 0, card),
                   0, Qt::AlignTop);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    stack->addWidget(timelineText(QStringLiteral("Now"), StudioFonts::caption2(QFont::DemiBold),
                                  StudioTheme::secondaryText(), card));
    m_nowLabel = timelineText(Model::derozuLabel(event), StudioFonts::caption(QFont::Medium),
                              StudioTheme::primaryText(), card);
    m_nowLabel->setWordWrap(true);
    stack->addWidget(m_nowLabel);
    m_nowBadgeRow = new QHBoxLayout;
    m_nowBadgeRow->setContentsMargins(0, 0, 0, 0);
    // Null when the event has no badges. The row layout is kept even then, because a later focus
    // may bring some.
    m_nowBadges = addTimelineBadges(m_nowBadgeRow, event, card);
    m_nowBadgeRow->addStretch(1);
    stack->addLayout(m_nowBadgeRow);
    row->addLayout(stack, 1);
    m_nowCard = card;
    // The event is stored as the baseline against which showInNowCard decides what to change.
    m_nowEvent = event;
    return card;
}

void DeepReasoningTimelineView::showInNowCard(const AgentTraceEvent& event)
{
    // The card stays while the focus moves on (every step moves it): it takes the new
    // label and badges, and keeps its place at the top of the list.
    if (m_nowEvent && *m_nowEvent == event)
        return;
    const QString label = Model::derozuLabel(event);
    if (m_nowLabel->text() != label)
        m_nowLabel->setText(label);
    // Badges are replaced only when they differ. If the focus moves between two events without
    // badges, both lists are empty and nothing is deleted or made.
    if (!m_nowEvent || Model::diffBadges(*m_nowEvent) != Model::diffBadges(event)) {
        delete m_nowBadges;
        m_nowBadges = addTimelineBadges(m_nowBadgeRow, event, m_nowCard, 0);
        // A child added to a parent already on screen starts out hidden, so the new group is shown
        // explicitly.
        if (m_nowBadges)
            m_nowBadges->show();
    }
    m_nowEvent = event;
}

QWidget* DeepReasoningTimelineView::syncTraceList()
{
    if (!m_traceList) {
        m_traceList = new QWidget(m_body);
        m_traceRows = new QVBoxLayout(m_traceList);
        m_traceRows->setContentsMargins(0, 0, 0, 0);
        m_traceRows->setSpacing(TimelineTraceRows::rowSpacing);
        m_traceRowsView = new TimelineTraceRows(m_traceList);
        // The rows view is made once per list and reused by later steps, so this connection is
        // made once too; a second one would toggle a row twice per click and leave it unchanged.
        connect(m_traceRowsView, &TimelineTraceRows::rowClicked, this, &DeepReasoningTimelineView::toggleEvent);
    }
    // The "Now" card stays while there is a focus, showing the focus of the moment.
    if (!m_derived.focus) {
        // Only the card goes when the focus is lost; the rows stay.
        delete m_nowCard;
        m_nowCard = nullptr;
        m_nowLabel = nullptr;
        m_nowBadgeRow = nullptr;
        m_nowBadges = nullptr;
        m_nowEvent.reset();
    }
    QList<QWidget*> order;
    if (m_derived.focus) {
        if (!m_nowCard)
            makeNowCard(*m_derived.focus, m_traceList);
        else
            showInNowCard(*m_derived.focus);
        order.append(m_nowCard);
    }
    // The rows view comes last: the order is card, rows with a focus and just rows without one.
    order.append(m_traceRowsView);

    // The focused row reads in the primary style while running; what the user unfolded
    // stays unfolded when its row is made again.
    const std::optional<QUuid> focused
        = m_inputs.isRunning && m_derived.focus ? std::optional<QUuid>(m_derived.focus->id) : std::nullopt;
    m_traceRowsView->setRows(m_derived.rows, focused);
    // The details returned for each row are ignored here, so rows the user had opened reappear
    // without replaying the opening animation.
    for (const QUuid& id : std::as_const(m_expandedEventIDs))
        m_traceRowsView->setUnfolded(id, true);
    placeInOrder(m_traceRows, order);
    return m_traceList;
}

// Expects dropped widgets to have been deleted already: it adds and reorders but does not look for
// leftovers past the end of `order`.
void DeepReasoningTimelineView::placeInOrder(QVBoxLayout* column, const QList<QWidget*>& order)
{
    // A step mostly adds a "Now" card at the top and rows at the end: those are put in
    // their places and the widgets already there stay, instead of every one being taken
    // out and put back. Widgets in another order are placed anew.
    for (qsizetype i = 0; i < order.size(); ++i) {
        // With a column of rows and an order of card, rows, position 0 holds the wrong widget and
        // the card is not in the column yet, so it is inserted there. That pushes the rows to
        // position 1, where the next pass finds them in place. Past the end of the column the item
        // is null, which leads to an insertion as well.
        QLayoutItem* item = column->itemAt(int(i));
        if (item && item->widget() == order[i])
            continue;
        // A widget that is present but at another position means the order itself changed, as when
        // A, B becomes B, A.
        if (column->indexOf(order[i]) >= 0) {
            // takeAt passes ownership of the layout item to the caller, so it is deleted here; the
            // widget it refers to lives on and is added again below.
            while (QLayoutItem* placed = column->takeAt(0))
                delete placed;
            for (QWidget* widget : order)
                column->addWidget(widget);
            // The loop above has placed the whole order, so no position is left to check.
            break;
        }
        column->insertWidget(int(i), order[i]);
    }
    // New parts of a column already on screen are shown at once: a layout would show
    // them only once the event loop comes round, after the space was laid out for them.
    for (QWidget* widget : order) {
        // isHidden asks about the widget's own state, not that of its parents. In a folded body,
        // sections already shown are therefore skipped, and new ones are marked to appear when the
        // body opens.
        if (widget->isHidden())
            widget->show();
    }
}

QWidget* DeepReasoningTimelineView::makeNextRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(timelineTopSymbol(QStringLiteral("arrow.turn.down.right"), StudioTheme::systemOrange(),
                                      kTimelineSmallIcon, 3, 0, row),
                    0, Qt::AlignTop);
    // The prefix has to match the one rebuildBody uses when it updates this label in place.
    m_nextStep = timelineText(QStringLiteral("Next: ") + m_inputs.plannedNextStep, StudioFonts::caption(),
                              StudioTheme::secondaryText(), row);
    m_nextStep->setWordWrap(true);
    line->addWidget(m_nextStep, 1, Qt::AlignTop);
    return row;
}

QWidget* DeepReasoningTimelineView::makeTodoBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(timelineText(QStringLiteral("Tasks"), StudioFonts::caption2(QFont::DemiBold),
                                  StudioTheme::secondaryText(), block));
    // Appends one mark and one title per task, so entry i of both lists belongs to task i. The
    // lists are not cleared here; rebuildBody empties them when it drops the previous block.
    for (const AgentTodoSnapshot& todo : m_inputs.todos) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* mark = timelineText(Model::todoMark(todo.status), StudioFonts::monospaced(10),
                                  StudioTheme::primaryText(), block);
        line->addWidget(mark, 0, Qt::AlignVCenter);
        QFont font = StudioFonts::caption();
        font.setStrikeOut(Model::todoStruckThrough(todo.status));
        auto* title = new LineClampedLabel(todo.title, 2, block);
        title->setFont(font);
        title->setColor(Model::todoDimmed(todo.status) ? StudioTheme::tertiaryText() : StudioTheme::primaryText());
        line->addWidget(title, 1, Qt::AlignVCenter);
        stack->addLayout(line);
        m_todoMarks.append(mark);
        m_todoTitles.append(title);
    }
    return block;
}

QWidget* DeepReasoningTimelineView::makeResearchBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* button = new PlainButton(block);
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(timelineSymbol(QStringLiteral("globe"), StudioTheme::secondaryText(), kTimelineSmallIcon, button),
                    0, Qt::AlignVCenter);
    auto* title = timelineText(QStringLiteral("Research notes"), StudioFonts::caption2(QFont::DemiBold),
                               StudioTheme::secondaryText(), button);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(title, 0, Qt::AlignVCenter);
    line->addStretch(1);
    // Starts from the remembered fold, because the block may be made again after the user opened
    // the notes: up when open, down when folded.
    m_researchChevron = timelineSymbol(
        m_expandedResearch ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
        StudioTheme::secondaryText(), kTimelineSmallIcon, button);
    line->addWidget(m_researchChevron, 0, Qt::AlignVCenter);
    connect(button, &QAbstractButton::clicked, this, &DeepReasoningTimelineView::toggleResearch);
    stack->addWidget(button);
    m_researchButton = button;

    m_researchText = new SelectableTextView(SelectableTextView::Wrap::widgetWidth, 0, block);
    m_researchText->setFont(StudioFonts::caption2());
    m_researchText->setTextColor(StudioTheme::tertiaryText());
    m_researchText->setContent(m_inputs.researchPreview);
    // Hiding the text explicitly keeps it folded when placeInOrder shows the block, since showing
    // a parent does not reveal children that were hidden on purpose.
    m_researchText->setVisible(m_expandedResearch);
    stack->addWidget(m_researchText);
    return block;
}
