/*
 * Draws one to-do of the queue: a status symbol, a clamped title and, in the standalone form, a
 * line with the priority badge, its menu and the action buttons. The constructor builds it all
 * from its own copy of the item, taking looks and offered actions from TaskQueuePanelViewModel.
 * Clicks run copies of the owner's callbacks with the to-do's id and change nothing in the row
 * itself. Showing and hiding the row starts and stops the symbol's pulse, and painting only fills
 * the background behind the child widgets.
 */
#include "views/agent/TaskQueuePanelViewRow.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/agent/TaskQueuePanelViewModel.h"
#include "views/common/LineClampedLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Row title sizes of the two forms (the embedded one uses the caption style).
constexpr qreal kTodoRowTitlePoints = 12.5;
// One full cycle, down and up again.
constexpr int kTodoRowPulseMs = 1200;

// Writes the colour as #AARRGGBB, since the plain name() would drop the opacity that the badge
// colours carry.
QString todoRowColorText(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

TaskQueuePanelViewRow::TaskQueuePanelViewRow(UserTaskItem item, bool embedded, const Actions& actions,
                                             QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_embedded(embedded)
{
    namespace Rules = TaskQueuePanelViewModel;
    const Rules::StatusStyle style = Rules::statusStyle(m_item.status, embedded);
    m_background = style.rowBackground;

    auto* row = new QHBoxLayout(this);
    const int inset = embedded ? 4 : 8;
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(8);

    m_symbol = new QLabel(this);
    // Keeps the symbol's name readable on the label, as the pixmap does not carry it.
    m_symbol->setProperty("symbol", style.symbol);
    const int pixels = style.symbolSize;
    m_symbol->setPixmap(StudioIcons::pixmap(style.symbol, style.symbolColor, pixels));
    m_symbol->setFixedSize(pixels, pixels);
    row->addWidget(m_symbol, 0, Qt::AlignTop);

    // The effect sits on the symbol alone, so title and buttons keep their full opacity. The
    // animation is only prepared here; showEvent() starts it.
    if (style.pulses) {
        auto* opacity = new QGraphicsOpacityEffect(m_symbol);
        m_symbol->setGraphicsEffect(opacity);
        m_pulse = new QVariantAnimation(this);
        m_pulse->setDuration(kTodoRowPulseMs);
        m_pulse->setStartValue(1.0);
        // Opacity falls from 1.0 to 0.35 at 600 ms and is back at 1.0 at 1200 ms, so one loop
        // joins the next without a jump.
        m_pulse->setKeyValueAt(0.5, 0.35);
        m_pulse->setEndValue(1.0);
        m_pulse->setEasingCurve(QEasingCurve::InOutSine);
        // A count of -1 repeats until stop() is called.
        m_pulse->setLoopCount(-1);
        connect(m_pulse, &QVariantAnimation::valueChanged, opacity,
                [opacity](const QVariant& value) { opacity->setOpacity(value.toReal()); });
    }

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    row->addLayout(column, 1);

    m_title = new LineClampedLabel(m_item.title, embedded ? 2 : 3, this);
    QFont titleFont = embedded ? StudioFonts::caption() : StudioFonts::system(kTodoRowTitlePoints);
    titleFont.setStrikeOut(style.struckThrough);
    m_title->setFont(titleFont);
    m_title->setColor(style.titleColor);
    column->addWidget(m_title);

    // An empty onRetry converts to false, which withholds the Retry button altogether.
    const Rules::RowActions offered = Rules::rowActions(m_item.status, embedded, bool(actions.onRetry));
    if (offered.badgeAndMenu) {
        m_actionsRow = new QWidget(this);
        auto* line = new QHBoxLayout(m_actionsRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        column->addWidget(m_actionsRow);

        m_badge = new QLabel(Rules::priorityLabel(m_item.priority), m_actionsRow);
        m_badge->setObjectName(QStringLiteral("todoPriorityBadge"));
        m_badge->setFont(StudioFonts::system(9, QFont::DemiBold));
        m_badge->setContentsMargins(5, 2, 5, 2);
        m_badge->setToolTip(Rules::priorityTooltip(m_item.priority));
        // Half the badge's height, text plus the 2-pixel margins above and below, gives round
        // ends: a font height of 12 makes (12 + 4) / 2 = 8.
        const int radius = (QFontMetrics(m_badge->font()).height() + 4) / 2;
        // Selecting by object name keeps the style on the badge; a plain QLabel rule would also
        // reach its tooltip.
        m_badge->setStyleSheet(QStringLiteral("QLabel#todoPriorityBadge { background: %1; border-radius: %2px; color: #ffffff; }")
                                   .arg(todoRowColorText(Rules::priorityBadgeColor(m_item.priority)))
                                   .arg(radius));
        line->addWidget(m_badge, 0, Qt::AlignVCenter);

        m_menuButton = new QToolButton(m_actionsRow);
        m_menuButton->setText(QStringLiteral("Priority"));
        m_menuButton->setFont(StudioFonts::system(10));
        m_menuButton->setAutoRaise(true);
        m_menuButton->setCursor(Qt::PointingHandCursor);
        // The button has no action of its own, so a press opens the menu at once.
        m_menuButton->setPopupMode(QToolButton::InstantPopup);
        m_menuButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_menuButton->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; color: %1; }"
                           "QToolButton::menu-indicator { image: none; width: 0; }")
                .arg(todoRowColorText(StudioTheme::accent())));
        // The button is made the parent because setMenu() does not take ownership.
        m_menu = new QMenu(m_menuButton);
        // The current priority is not marked: choosing it again still reaches the owner.
        for (UserTaskPriority priority : allUserTaskPriorities()) {
            // Id and callback are copied into the lambda, since `actions` is a reference that need
            // not outlive the constructor.
            const QUuid id = m_item.id;
            const auto onPriority = actions.onPriority;
            m_menu->addAction(Rules::priorityLabel(priority), this, [id, priority, onPriority] {
                if (onPriority)
                    onPriority(id, priority);
            });
        }
        m_menuButton->setMenu(m_menu);
        line->addWidget(m_menuButton, 0, Qt::AlignVCenter);

        const QUuid id = m_item.id;
        // The buttons appear in the order they are added: Cancel, Retry, Delete, as far as each is
        // offered.
        if (offered.cancel) {
            const auto onCancel = actions.onCancel;
            m_cancel = addActionButton(QStringLiteral("Cancel"), StudioTheme::systemOrange(), [id, onCancel] {
                if (onCancel)
                    onCancel(id);
            });
        }
        if (offered.retry) {
            const auto onRetry = actions.onRetry;
            // Needs no test for an empty callback, unlike its neighbours, because Retry is offered
            // only when onRetry is set.
            m_retry = addActionButton(QStringLiteral("Retry"), StudioTheme::accent(), [id, onRetry] { onRetry(id); });
        }
        if (offered.remove) {
            const auto onDelete = actions.onDelete;
            m_delete = addActionButton(QStringLiteral("Delete"), StudioTheme::systemRed(), [id, onDelete] {
                if (onDelete)
                    onDelete(id);
            });
        }
        // Takes up the spare width, so badge, menu and buttons stay together on the left.
        line->addStretch(1);
    }
}

TaskQueuePanelViewRow::~TaskQueuePanelViewRow() = default;

// Appends to the layout of m_actionsRow, so that widget and its layout must exist first. The
// action is called without a test and must not be empty; the callers check the owner's callback
// inside it where it may be missing.
QAbstractButton* TaskQueuePanelViewRow::addActionButton(const QString& text, const QColor& color,
                                                        std::function<void()> action)
{
    auto* button = new QPushButton(text, m_actionsRow);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(StudioFonts::system(10));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }")
                              .arg(todoRowColorText(color)));
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    m_actionsRow->layout()->addWidget(button);
    return button;
}

// False for a row whose status does not pulse, and also for a running to-do while its row is
// hidden.
bool TaskQueuePanelViewRow::isPulsing() const
{
    return m_pulse && m_pulse->state() == QAbstractAnimation::Running;
}

// The background is filled by hand with rounded corners; its low opacity lets the surface beneath
// show through.
void TaskQueuePanelViewRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, m_background);
}

// A stopped animation starts from the beginning, so a row shown again begins at full opacity.
void TaskQueuePanelViewRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pulse)
        m_pulse->start();
}

// An endless animation would otherwise keep its timer busy for a symbol that is not on screen.
void TaskQueuePanelViewRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_pulse)
        m_pulse->stop();
}
