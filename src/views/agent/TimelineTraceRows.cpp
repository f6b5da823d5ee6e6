/*
 * Matches new events against the rows already held, measures and places them, paints them, and
 * turns a press and release into a row click. Row geometry comes from place(), which height
 * queries, painting, hit tests and the placing of details widgets share, so they agree at a given
 * width. relayout() stores each row's top in m_tops and has to run after the rows, an unfolding or
 * the width change, because painting and hit tests read those stored tops. Label heights are
 * cached per row and dropped when the font changes. Unfolded details are real child widgets, set
 * into the space their row leaves for them.
 */
#include "views/agent/TimelineTraceRows.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/common/SelectableTextView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <utility>

namespace {

namespace Model = DeepReasoningTimelineViewModel;

constexpr int kTraceIconSize = 10;      // caption-2 symbols
constexpr int kTraceIconColumn = 14;    // the symbol's column, the symbol centred in it
constexpr int kTraceIconTop = 2;        // the symbol level with the label's first line
constexpr int kTraceColumnSpacing = 8;  // between the symbol's column and the label
constexpr int kTraceLineSpacing = 6;    // between label, badges and chevron
constexpr int kTraceBadgeSpacing = 4;   // between two badges
constexpr int kTraceChevronSize = 8;
constexpr int kTraceDetailsSpacing = 2; // between a row's line and its details
// Labels and details start at this x, 14 + 8 = 22; widths for text are what remains to the right
// of it.
constexpr int kTraceTextLeft = kTraceIconColumn + kTraceColumnSpacing;
// A height limit of 1,048,576 pixels, so that only the width constrains a label while it is
// measured.
constexpr int kTraceUnboundedHeight = 1 << 20;

// Shared by measuring and painting: with two different fonts the badges would no longer fit the
// width reserved for them.
QFont traceBadgeFont()
{
    return StudioFonts::monospaced(10, QFont::DemiBold);
}

} // namespace

// What is kept per event. The label, badges and flags derived from the event are filled in once by
// setRows(), which replaces the whole row when its event differs, so they can't go stale; a
// replaced row starts folded again.
struct TimelineTraceRows::Row {
    AgentTraceEvent event;
    QString label;
    QList<Model::DiffBadge> badges;
    int badgesWidth = 0;
    bool focused = false;
    bool detailed = false;
    bool unfolded = false;
    // Null until the first unfolding. The widget is a child of the list, so the row only watches
    // it, and dropping the row does not delete it.
    QPointer<QWidget> details;
    // The label's height by the width it wraps at, for the font as it is.
    mutable WidthMeasureCache<int> labelHeights;
};

TimelineTraceRows::TimelineTraceRows(QWidget* parent)
    : QWidget(parent)
{
    // The fixed vertical policy makes a layout give the list the height it asks for; that height
    // depends on the width because labels wrap.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Every row was a button: the whole list keeps their pointer.
    setCursor(Qt::PointingHandCursor);
    // labelHeight() measures with font() and paintEvent() draws with it, so setting it on the
    // widget serves both.
    setFont(StudioFonts::caption());
}

// The details need no deletion here: as child widgets they go with the QWidget base.
TimelineTraceRows::~TimelineTraceRows() = default;

// Reuses a row when both the id and the whole event are equal, and builds the others anew. With A,
// B, C held and B, C, D given, B is found at 1 and C at 2, D is built, and A is left over in the
// old list and dropped.
void TimelineTraceRows::setRows(const QList<AgentTraceEvent>& events, const std::optional<QUuid>& focused)
{
    // Before the list has a width there is nothing to compare: wrapping every label at
    // one pixel would measure for nothing.
    const bool placed = width() > 0;
    // Has to be taken before m_rows is emptied, as it is the old rows' height that the new one is
    // compared with.
    const int heightBefore = placed ? heightForWidth(width()) : 0;
    QList<std::shared_ptr<Row>> previous = std::move(m_rows);
    m_rows.clear();
    m_rows.reserve(events.size());
    // Equal sizes don't prove equal rows; the loop also sets this for a row that moved, was built
    // or changed its focus.
    bool changed = previous.size() != events.size();
    qsizetype searchFrom = 0;
    for (qsizetype index = 0; index < events.size(); ++index) {
        const AgentTraceEvent& event = events[index];
        std::shared_ptr<Row> row;
        // Rows keep their order: the row of an event is at or after where the last one
        // was found, so a step that drops the first row and adds one costs a pass.
        for (qsizetype i = searchFrom; i < previous.size(); ++i) {
            // Entries already taken are null after the move. An event that now comes before the
            // last match is not found and gets a new row, without its old measures or details.
            if (previous[i] && previous[i]->event.id == event.id && previous[i]->event == event) {
                row = std::move(previous[i]);
                changed = changed || i != index;
                searchFrom = i + 1;
                break;
            }
        }
        if (!row) {
            changed = true;
            row = std::make_shared<Row>();
            row->event = event;
            row->label = Model::derozuLabel(event);
            row->badges = Model::diffBadges(event);
            row->detailed = Model::hasDetails(event);
            row->badgesWidth = badgesWidth(*row);
        }
        // Focus is not part of the event, so it is set again on reused rows too; a change of focus
        // alone still leads to a repaint.
        const bool isFocused = focused && *focused == event.id;
        changed = changed || row->focused != isFocused;
        row->focused = isFocused;
        m_rows.append(std::move(row));
    }
    // Rows still in the old list match no new event. Their details are children of this widget and
    // would otherwise stay on screen with no row to place or hide them.
    for (const std::shared_ptr<Row>& gone : std::as_const(previous)) {
        if (gone && gone->details)
            delete gone->details.data();
    }
    if (!changed)
        return;
    // The tops have to be renewed before the repaint. The parent layout is only bothered when the
    // total height differs: replacing one single-line row by another leaves it alone.
    relayout();
    if (!placed || heightForWidth(width()) != heightBefore)
        updateGeometry();
    update();
}

QWidget* TimelineTraceRows::setUnfolded(const QUuid& id, bool unfolded)
{
    // find() is const for the getters' sake; the row itself belongs to this non-const list, so
    // writing to it is allowed.
    Row* row = const_cast<Row*>(find(id));
    if (!row || !row->detailed)
        return nullptr;
    // Folding keeps the widget, so a second unfolding shows the same one. Folding a row that was
    // never unfolded creates nothing and returns null.
    if (unfolded && !row->details) {
        // The texts of the details are made when the row first unfolds: most rows of a
        // run never are.
        auto* details = new QWidget(this);
        auto* column = new QVBoxLayout(details);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kTraceDetailsSpacing);
        const AgentTraceEvent& event = row->event;
        if (event.detail && !event.detail->isEmpty()) {
            auto* text = new SelectableTextView(SelectableTextView::Wrap::widgetWidth, 0, details);
            text->setFont(StudioFonts::caption2());
            text->setTextColor(StudioTheme::tertiaryText());
            text->setContent(*event.detail);
            column->addWidget(text);
        }
        // The path's view is given three lines of its own font as a limit, where the detail text
        // above passes 0.
        if (event.path && !event.path->isEmpty()) {
            const QFont mono = StudioFonts::monospaced(10);
            auto* text = new SelectableTextView(SelectableTextView::Wrap::widgetWidth,
                                                QFontMetrics(mono).lineSpacing() * 3, details);
            text->setFont(mono);
            text->setTextColor(StudioTheme::secondaryText());
            text->setContent(*event.path);
            column->addWidget(text);
        }
        row->details = details;
    }
    // A repeated call with the same state skips the layout work but still returns the details.
    if (row->unfolded != unfolded) {
        row->unfolded = unfolded;
        relayout();
        updateGeometry();
        update();
    }
    return row->details;
}

QList<QUuid> TimelineTraceRows::rowIDs() const
{
    QList<QUuid> ids;
    ids.reserve(m_rows.size());
    for (const std::shared_ptr<Row>& row : m_rows)
        ids.append(row->event.id);
    return ids;
}

// A linear search, returning the first row with the id. The pointer is good only until setRows()
// next replaces the rows.
const TimelineTraceRows::Row* TimelineTraceRows::find(const QUuid& id) const
{
    for (const std::shared_ptr<Row>& row : m_rows) {
        if (row->event.id == id)
            return row.get();
    }
    return nullptr;
}

QString TimelineTraceRows::rowText(const QUuid& id) const
{
    const Row* row = find(id);
    return row ? row->label : QString();
}

// Uses the same choice of colour as paintEvent(); an unknown row gives an invalid QColor.
QColor TimelineTraceRows::rowColor(const QUuid& id) const
{
    const Row* row = find(id);
    if (!row)
        return {};
    return row->focused ? StudioTheme::primaryText() : StudioTheme::secondaryText();
}

QList<DeepReasoningTimelineViewModel::DiffBadge> TimelineTraceRows::rowBadges(const QUuid& id) const
{
    const Row* row = find(id);
    return row ? row->badges : QList<Model::DiffBadge>();
}

bool TimelineTraceRows::rowHasDetails(const QUuid& id) const
{
    const Row* row = find(id);
    return row && row->detailed;
}

// The bound on m_tops matters before the list has a width: relayout() leaves it empty then, and
// the result is an empty rectangle.
QRect TimelineTraceRows::rowRect(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_rows.size() && i < m_tops.size(); ++i) {
        if (m_rows[i]->event.id == id)
            return place(*m_rows[i], m_tops[i], width()).line;
    }
    return {};
}

QWidget* TimelineTraceRows::rowDetails(const QUuid& id) const
{
    const Row* row = find(id);
    return row ? row->details.data() : nullptr;
}

std::optional<QUuid> TimelineTraceRows::rowAt(const QPoint& point) const
{
    for (qsizetype i = 0; i < m_rows.size() && i < m_tops.size(); ++i) {
        // Tops ascend, so no later row can hold the point.
        if (m_tops[i] > point.y())
            break;
        // A click anywhere across the row's width and line counts, as on the button.
        QRect line = place(*m_rows[i], m_tops[i], width()).line;
        // Moves only the left edge, which takes the symbol's column into the target. The gaps
        // between rows and the area of unfolded details stay outside it.
        line.setLeft(0);
        if (line.contains(point))
            return m_rows[i]->event.id;
    }
    return std::nullopt;
}

// Adds the text widths and one gap fewer than there are badges: widths 18 and 14 give 18 + 14 + 4
// = 36.
int TimelineTraceRows::badgesWidth(const Row& row) const
{
    if (row.badges.isEmpty())
        return 0;
    const QFontMetrics metrics(traceBadgeFont());
    int total = 0;
    for (const Model::DiffBadge& badge : row.badges)
        total += metrics.horizontalAdvance(badge.text);
    return total + kTraceBadgeSpacing * int(row.badges.size() - 1);
}

// What is left for the label once badges and chevron have their room. At width 300 with 40 pixels
// of badges and a chevron: 300 - 22 = 278, less 6 + 40 is 232, less 6 + 8 is 218. A very narrow
// list still gets 1, never zero or less.
int TimelineTraceRows::labelWidth(const Row& row, int width) const
{
    int available = width - kTraceTextLeft;
    if (row.badgesWidth > 0)
        available -= kTraceLineSpacing + row.badgesWidth;
    if (row.detailed)
        available -= kTraceLineSpacing + kTraceChevronSize;
    return qMax(1, available);
}

int TimelineTraceRows::labelHeight(const Row& row, int labelWidth) const
{
    // The key is the label's width, not the list's. The lambda measures with the wrapping flags
    // paintEvent() draws with; otherwise lines could break elsewhere than measured. An empty label
    // still counts as one line high.
    return row.labelHeights.at(labelWidth, [this, &row](int measured) {
        const QFontMetrics metrics(font());
        const QRect bounds = metrics.boundingRect(QRect(0, 0, measured, kTraceUnboundedHeight),
                                                  Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, row.label);
        return qMax(metrics.height(), bounds.height());
    });
}

int TimelineTraceRows::detailsHeight(const Row& row, int width) const
{
    if (!row.unfolded || !row.details)
        return 0;
    const QWidget* details = row.details;
    const int inner = qMax(1, width - kTraceTextLeft);
    // The details are measured at the width relayout() gives them, the list's width less the
    // text's left edge.
    const int natural = details->hasHeightForWidth() ? details->heightForWidth(inner) : details->sizeHint().height();
    // An unfolding row grows through its details' maximum height.
    return qBound(0, natural, details->maximumHeight());
}

// Computes a row's geometry without changing the layout. The tallest of label, badges and chevron
// sets the line's height, and the label is centred in it: a 13-pixel label in a 15-pixel line
// starts 1 pixel down.
TimelineTraceRows::Placement TimelineTraceRows::place(const Row& row, int top, int width) const
{
    Placement placement;
    const int textWidth = labelWidth(row, width);
    const int labelH = labelHeight(row, textWidth);
    int lineH = labelH;
    if (row.badgesWidth > 0)
        lineH = qMax(lineH, QFontMetrics(traceBadgeFont()).height());
    if (row.detailed)
        lineH = qMax(lineH, kTraceChevronSize);
    placement.line = QRect(kTraceTextLeft, top, qMax(1, width - kTraceTextLeft), lineH);
    placement.label = QRect(kTraceTextLeft, top + (lineH - labelH) / 2, textWidth, labelH);
    // Continues the labelWidth() example: 22 + 218 = 240, badges from 246 to 286, chevron at 292,
    // ending at 300, the list's right edge.
    int x = kTraceTextLeft + textWidth;
    if (row.badgesWidth > 0) {
        placement.badgesLeft = x + kTraceLineSpacing;
        x = placement.badgesLeft + row.badgesWidth;
    }
    if (row.detailed)
        placement.chevronLeft = x + kTraceLineSpacing;
    int height = lineH;
    const int details = detailsHeight(row, width);
    if (row.unfolded && row.details)
        height += kTraceDetailsSpacing + details;
    // A row is at least 2 + 10 = 12 pixels high, so a short label can't let the symbol run into
    // the next row.
    placement.height = qMax(height, kTraceIconTop + kTraceIconSize);
    return placement;
}

int TimelineTraceRows::heightForWidth(int width) const
{
    int total = 0;
    for (const std::shared_ptr<Row>& row : m_rows)
        total += place(*row, 0, width).height;
    // Gaps lie only between rows: three rows of 20 give 60 + 2 * 6 = 72. An empty list is 0 high.
    if (!m_rows.isEmpty())
        total += rowSpacing * int(m_rows.size() - 1);
    return total;
}

QSize TimelineTraceRows::sizeHint() const
{
    // Before the first layout there is no width to wrap at, so 320 stands in.
    const int width = this->width() > 0 ? this->width() : 320;
    return {width, heightForWidth(width)};
}

QSize TimelineTraceRows::minimumSizeHint() const
{
    return {kTraceTextLeft + 40, sizeHint().height()};
}

// Rows 20 high get the tops 0, 26 and 52. Details are moved, shown or hidden here too, so this has
// to follow each change to an unfolding.
void TimelineTraceRows::relayout()
{
    m_tops.clear();
    if (width() <= 0)
        return; // placed once the list gets its width
    m_tops.reserve(m_rows.size());
    int top = 0;
    for (const std::shared_ptr<Row>& row : std::as_const(m_rows)) {
        m_tops.append(top);
        const Placement placement = place(*row, top, width());
        if (row->details) {
            if (row->unfolded) {
                // QRect::bottom() is the last pixel inside the rectangle, hence the 1 added to get
                // below the line.
                const int detailsTop = placement.line.bottom() + 1 + kTraceDetailsSpacing;
                row->details->setGeometry(kTraceTextLeft, detailsTop, qMax(1, width() - kTraceTextLeft),
                                          detailsHeight(*row, width()));
                // isHidden() tells the details' own state; isVisible() would also be false
                // whenever the list itself is off screen.
                if (row->details->isHidden())
                    row->details->show();
            } else if (!row->details->isHidden()) {
                row->details->hide();
            }
        }
        top += placement.height + rowSpacing;
    }
}

bool TimelineTraceRows::event(QEvent* event)
{
    // A details text that changed its height (or an unfolding that grows it) asks again.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
        update();
        return true;
    }
    // The cache is keyed by width alone, so heights measured with the old font would be returned
    // for the new one.
    if (event->type() == QEvent::FontChange) {
        for (const std::shared_ptr<Row>& row : std::as_const(m_rows))
            row->labelHeights.clear();
    }
    return QWidget::event(event);
}

// Another width wraps labels differently and so moves the rows below them.
void TimelineTraceRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TimelineTraceRows::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    const QFont badgeFont = traceBadgeFont();
    const QFontMetrics badgeMetrics(badgeFont);
    for (qsizetype i = 0; i < m_rows.size() && i < m_tops.size(); ++i) {
        const Row& row = *m_rows[i];
        const Placement placement = place(row, m_tops[i], width());
        // Only rows that touch the dirty area are drawn: the first one starting below it ends the
        // loop, and those ending above it are skipped.
        if (m_tops[i] > dirty.bottom())
            break;
        if (m_tops[i] + placement.height < dirty.top())
            continue;
        const QPixmap symbol = StudioIcons::pixmap(icon(row.event.kind), Model::color(row.event.kind), kTraceIconSize);
        painter.drawPixmap(QPoint((kTraceIconColumn - kTraceIconSize) / 2, m_tops[i] + kTraceIconTop), symbol);

        painter.setFont(font());
        painter.setPen(row.focused ? StudioTheme::primaryText() : StudioTheme::secondaryText());
        painter.drawText(placement.label, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, row.label);

        const QRect& line = placement.line;
        if (!row.badges.isEmpty()) {
            painter.setFont(badgeFont);
            int x = placement.badgesLeft;
            for (const Model::DiffBadge& badge : row.badges) {
                const int advance = badgeMetrics.horizontalAdvance(badge.text);
                painter.setPen(badge.color);
                painter.drawText(QRect(x, line.top(), advance, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                                 badge.text);
                // Advances by the same widths and gaps that badgesWidth() added up, so the last
                // badge ends where place() expects it.
                x += advance + kTraceBadgeSpacing;
            }
        }
        if (row.detailed) {
            const QPixmap chevron
                = StudioIcons::pixmap(row.unfolded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                      StudioTheme::tertiaryText(), kTraceChevronSize);
            painter.drawPixmap(QPoint(placement.chevronLeft, line.top() + (line.height() - kTraceChevronSize) / 2),
                               chevron);
        }
    }
}

void TimelineTraceRows::mousePressEvent(QMouseEvent* event)
{
    // A press of another button clears the remembered row, so no click follows. A press that hits
    // no row is left unaccepted and can go on to the parent widget.
    m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : std::nullopt;
    event->setAccepted(m_pressed.has_value());
}

void TimelineTraceRows::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the signal, and the id is a local copy, so a handler may replace the rows.
    // Releasing on a different row, or on none, emits nothing.
    const std::optional<QUuid> pressed = std::exchange(m_pressed, std::nullopt);
    if (event->button() == Qt::LeftButton && pressed && rowAt(event->position().toPoint()) == pressed)
        Q_EMIT rowClicked(*pressed);
    event->setAccepted(pressed.has_value());
}
