/*
 * Draws the agent's current job as one row of widgets and opens a worker count picker from the
 * chip at its end. A snapshot comes in through setState(), directly or from the signals that
 * follow() connects; render() then asks JobProgressBarViewModel what each part should show. The
 * picker has its own path: a chip click toggles setWorkerPickerShown(), openPopup() builds the
 * popup, and a pick, Escape or a press outside closes it. m_showWorkerPicker and m_popup describe
 * one state, so the popup's hide callback leads back into setWorkerPickerShown() to keep them in
 * step.
 */
#include "views/agent/JobProgressBarView.h"

#include "services/engine/live/LiveState.h"
#include "services/foundation/StudioPreferences.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/JobProgressBarViewModel.h"
#include "views/agent/WorkerCountPicker.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/LinearProgressBar.h"
#include "views/common/PlainButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The arrow's height and also half its width at the base. The layout adds it to the padding on the
// arrow's side, so 12 + 7 = 19 pixels stay free there.
constexpr int kWorkerPopupArrow = 7;
constexpr int kWorkerPopupPadding = 12;

// The worker chip: the symbol and the army label on a dimmed ground inside a rounded
// outline, clipped to it.
class WorkerChipButton : public PlainButton {
public:
    using PlainButton::PlainButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        StudioStyle::paintCard(painter, rect(), 6, StudioTheme::withOpacity(StudioTheme::bg(), 0.6),
                               StudioTheme::border());
    }
};

// The popup under the chip: a card with an arrow on its top edge pointing at the chip.
// A click on the chip while it is open only closes it (no reopening by the same click).
class WorkerPickerPopup : public QFrame {
public:
    WorkerPickerPopup(QWidget* chip, std::function<void()> onHidden)
        : QFrame(chip, Qt::Popup | Qt::FramelessWindowHint), m_chip(chip), m_onHidden(std::move(onHidden))
    {
        // The card does not fill the widget: its rounded corners and the strip beside the arrow
        // are left unpainted and must let the window behind show through.
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kWorkerPopupPadding, kWorkerPopupPadding + kWorkerPopupArrow, kWorkerPopupPadding,
                                   kWorkerPopupPadding);
        layout->setSpacing(0);
    }

    void setArrowX(int x)
    {
        m_arrowX = x;
        update();
    }

    // Opened above the chip: the arrow on the bottom edge, pointing down at it.
    void setArrowBelow(bool below)
    {
        m_arrowBelow = below;
        const int arrow = kWorkerPopupPadding + kWorkerPopupArrow;
        // The larger margin changes sides with the arrow. The vertical sum stays 12 + 19 = 31, so
        // a popup size measured before the call remains right.
        layout()->setContentsMargins(kWorkerPopupPadding, below ? kWorkerPopupPadding : arrow, kWorkerPopupPadding,
                                     below ? arrow : kWorkerPopupPadding);
        update();
    }

    // Cuts the link to the view. Called before the view closes or deletes the popup itself, so
    // that the resulting hide does not call back into it.
    void forgetOwner() { m_onHidden = nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPointF global = event->globalPosition();
        // Qt closes a popup on a press outside it and then replays that press to the widget below.
        // Over the chip the replay would count as a new click and open the picker again, so it is
        // switched off before the base class closes the popup.
        if (!rect().contains(event->position().toPoint()) && m_chip
            && QRect(m_chip->mapToGlobal(QPoint(0, 0)), m_chip->size()).contains(global.toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QFrame::keyPressEvent(event);
    }

    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        // Works on a copy: the callback ends in forgetOwner(), which empties m_onHidden while the
        // function it held is still running.
        if (const std::function<void()> onHidden = m_onHidden)
            onHidden();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel outline on whole pixels. The arrow's 7 pixels
        // are taken from the bottom or the top, whichever edge carries it.
        const QRectF body = m_arrowBelow ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -kWorkerPopupArrow - 0.5)
                                         : QRectF(rect()).adjusted(0.5, kWorkerPopupArrow + 0.5, -0.5, -0.5);
        // Keeps the arrow clear of the rounded corners when the popup was pushed sideways.
        // std::clamp needs its lower bound not to exceed the upper one, which holds from a popup
        // width of 25 pixels.
        const qreal arrowX = std::clamp<qreal>(m_arrowX, body.left() + 12, body.right() - 12);
        QPainterPath shape;
        shape.addRoundedRect(body, 8, 8);
        QPainterPath arrow;
        // The arrow's base reaches one pixel into the card, so that united() merges both into one
        // outline with no line between them.
        const qreal base = m_arrowBelow ? body.bottom() - 1 : body.top() + 1;
        arrow.moveTo(arrowX - kWorkerPopupArrow, base);
        arrow.lineTo(arrowX, m_arrowBelow ? height() - 0.5 : 0.5);
        arrow.lineTo(arrowX + kWorkerPopupArrow, base);
        arrow.closeSubpath();
        shape = shape.united(arrow);
        painter.fillPath(shape, StudioTheme::panel());
        painter.setPen(QPen(StudioTheme::border(), 1));
        painter.drawPath(shape);
    }

private:
    QPointer<QWidget> m_chip;
    std::function<void()> m_onHidden;
    int m_arrowX = 0;
    bool m_arrowBelow = false;
};

// Plain text keeps markup in a phase or label from being interpreted. Mouse events pass through,
// so a press on the chip's icon or text reaches the chip button itself.
QLabel* jobBarLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

JobProgressBarView::JobProgressBarView(StudioPreferences& prefs, bool embedded, QWidget* parent)
    : QWidget(parent), m_prefs(prefs), m_embedded(embedded)
{
    namespace Model = JobProgressBarViewModel;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // In the embedded form m_separator stays null, and separator() returns null with it.
    if (!embedded) {
        auto* separator = new QFrame(this);
        separator->setFixedHeight(1);
        separator->setAutoFillBackground(true);
        QPalette palette = separator->palette();
        palette.setColor(QPalette::Window, StudioTheme::border());
        separator->setPalette(palette);
        m_separator = separator;
        column->addWidget(separator);
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(embedded ? QMargins() : QMargins(16, 8, 16, 8));
    row->setSpacing(12);
    column->addLayout(row);

    m_bar = new LinearProgressBar(this);
    // As wide as it may be, but it gives way in a narrow column.
    m_bar->setPreferredWidth(Model::kBarMaxWidth);
    m_bar->setMaximumWidth(Model::kBarMaxWidth);
    m_bar->setMinimumWidth(40);
    m_bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_bar, 0, Qt::AlignVCenter);
    m_check = jobBarLabel(this);
    m_check->setPixmap(StudioIcons::pixmap(QStringLiteral("checkmark.circle.fill"), StudioTheme::systemGreen(), 18));
    m_check->setFixedSize(18, 18);
    row->addWidget(m_check, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    row->addLayout(text);

    auto* phaseLine = new QHBoxLayout;
    phaseLine->setContentsMargins(0, 0, 0, 0);
    phaseLine->setSpacing(8);
    text->addLayout(phaseLine);
    m_badge = jobBarLabel(this);
    m_badge->setFont(StudioFonts::caption(QFont::Bold));
    phaseLine->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_phase = new LineClampedLabel(QString(), 2, this);
    m_phase->setFont(StudioFonts::caption(QFont::DemiBold));
    m_phase->setColor(StudioTheme::primaryText());
    phaseLine->addWidget(m_phase, 0, Qt::AlignVCenter);
    m_model = new LineClampedLabel(QString(), 1, this);
    m_model->setFont(StudioFonts::caption2());
    m_model->setColor(StudioTheme::muted());
    phaseLine->addWidget(m_model, 0, Qt::AlignVCenter);

    m_detail = new LineClampedLabel(QString(), 2, this);
    m_detail->setFont(StudioFonts::caption2());
    m_detail->setColor(StudioTheme::muted());
    text->addWidget(m_detail);

    row->addStretch(1);

    auto* chip = new WorkerChipButton(this);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 4, 8, 4);
    chipRow->setSpacing(4);
    auto* people = jobBarLabel(chip);
    people->setPixmap(StudioIcons::pixmap(QStringLiteral("person.2.fill"), StudioTheme::primaryText(), 12));
    chipRow->addWidget(people, 0, Qt::AlignVCenter);
    m_chipText = jobBarLabel(chip);
    m_chipText->setFont(StudioFonts::caption2(QFont::DemiBold));
    StudioStyle::setForeground(m_chipText, StudioTheme::primaryText());
    chipRow->addWidget(m_chipText, 0, Qt::AlignVCenter);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_chip = chip;
    row->addWidget(chip, 0, Qt::AlignVCenter);
    // Toggles by the flag, not by the popup's visibility. A press on the chip while the popup is
    // open is swallowed by the popup and does not arrive here.
    connect(chip, &QAbstractButton::clicked, this, [this] { setWorkerPickerShown(!m_showWorkerPicker); });

    render();
}

// The popup is a child of the chip and would otherwise die in the base destructor, after this
// class's members are gone. It is detached and deleted here while they still exist.
JobProgressBarView::~JobProgressBarView()
{
    if (m_popup) {
        static_cast<WorkerPickerPopup*>(m_popup.data())->forgetOwner();
        delete m_popup;
    }
}

void JobProgressBarView::setState(const JobProgressSnapshot& progress, bool isRunning)
{
    // Signals may repeat a state that is already drawn; an equal snapshot and flag leave the
    // widgets untouched.
    if (progress == m_progress && isRunning == m_running)
        return;
    m_progress = progress;
    m_running = isRunning;
    render();
}

void JobProgressBarView::follow(const LiveState& live)
{
    // Both signals read both values afresh, so the order in which they arrive does not matter.
    // Capturing the live state by reference is sound because it is the sender: its connections end
    // when it does.
    const auto redraw = [this, &live] { setState(live.jobProgress(), live.isRunning()); };
    connect(&live, &LiveState::jobProgressChanged, this, redraw);
    connect(&live, &LiveState::isRunningChanged, this, redraw);
    redraw();
}

void JobProgressBarView::setOnWorkerCountChange(std::function<void(int)> onChange)
{
    m_onWorkerCountChange = std::move(onChange);
}

// Sets every changing part from m_progress and m_running alone, so it may be called at any time
// after the widgets exist. The constructor calls it last to draw the default snapshot.
void JobProgressBarView::render()
{
    namespace Model = JobProgressBarViewModel;

    const Model::Indicator indicator = Model::progressIndicator(m_progress, m_running);
    m_bar->setVisible(indicator.kind == Model::IndicatorKind::bar);
    m_bar->setValue(indicator.value);
    m_check->setVisible(indicator.kind == Model::IndicatorKind::checkmark);

    const std::optional<Model::PercentBadge> badge = Model::percentBadge(m_progress);
    m_badge->setVisible(badge.has_value());
    if (badge) {
        m_badge->setText(badge->text);
        StudioStyle::setForeground(m_badge, badge->finished ? StudioTheme::systemGreen() : StudioTheme::accent());
    }

    m_phase->setText(Model::phaseLabel(m_progress));
    m_model->setText(m_progress.modelName);
    m_model->setVisible(!m_progress.modelName.isEmpty());
    m_detail->setText(m_progress.detail);
    m_detail->setVisible(!m_progress.detail.isEmpty());

    const QString army = Model::workerArmyLabel(m_progress);
    // The chip has a fixed size policy, so its width follows its size hint. A new label must
    // announce the change or the row would keep the old width; an unchanged one costs no layout
    // pass.
    if (army != m_chipText->text()) {
        m_chipText->setText(army);
        m_chip->setAccessibleName(army);
        m_chip->updateGeometry();
    }
}

void JobProgressBarView::setWorkerPickerShown(bool shown)
{
    if (shown == m_showWorkerPicker)
        return;
    // Set before anything is opened or hidden: a nested call from the popup's hide callback then
    // finds the state already reached and returns.
    m_showWorkerPicker = shown;
    if (shown) {
        openPopup();
    } else if (m_popup) {
        // The call may come from inside the popup's own hide event or from its picker's callback,
        // so the popup is only scheduled for deletion. Clearing m_popup first makes the picker
        // count as closed at once.
        QFrame* popup = m_popup;
        m_popup.clear();
        static_cast<WorkerPickerPopup*>(popup)->forgetOwner();
        popup->hide();
        popup->deleteLater();
    }
}

WorkerCountPicker* JobProgressBarView::workerPicker() const
{
    return m_popup ? m_popup->findChild<WorkerCountPicker*>() : nullptr;
}

void JobProgressBarView::openPopup()
{
    // Built anew on each opening, so that it starts from the preference as it is now.
    auto* popup = new WorkerPickerPopup(m_chip, [this] {
        if (m_showWorkerPicker)
            setWorkerPickerShown(false);
    });
    // A snapshot of the preference and the army's size; later changes to either do not reach a
    // picker that is already open.
    const int count = JobProgressBarViewModel::pickerOpeningCount(m_prefs.workerCount(), m_progress.maxWorkers);
    auto* picker = new WorkerCountPicker(count, m_progress.activeWorkers,
                                         [this](int picked) { pickWorkerCount(picked); }, popup);
    popup->layout()->addWidget(picker);
    popup->adjustSize();
    m_popup = popup;

    // Under the chip, centred on it, inside the window (and the screen); above the chip
    // where the window has no room below.
    QRect area = m_chip->window()->geometry();
    if (const QScreen* screen = m_chip->screen())
        area = area.intersected(screen->availableGeometry());
    const QSize size = popup->size();
    const QPoint chipTop = m_chip->mapToGlobal(QPoint(0, 0));
    QPoint at(chipTop.x() + m_chip->width() / 2 - size.width() / 2, chipTop.y() + m_chip->height());
    // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 to 799 a popup 200
    // wide may start at 600 at most. The inner std::max pins a popup wider than the area to its
    // left edge and keeps the clamp's bounds in order.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    // Moves above only if the popup overflows below and fits above; with room on neither side it
    // stays below.
    const bool above = at.y() + size.height() > area.bottom() + 1 && chipTop.y() - size.height() >= area.top();
    if (above) {
        at.setY(chipTop.y() - size.height());
        popup->setArrowBelow(true);
    }
    popup->move(at);
    // Measured from the popup's final position, so the arrow still points at the chip after a
    // sideways shift: chip centre 750, popup at 600, arrow at 150.
    popup->setArrowX(m_chip->mapToGlobal(QPoint(m_chip->width() / 2, 0)).x() - at.x());
    popup->show();
}

void JobProgressBarView::pickWorkerCount(int count)
{
    // The copy lets the callback replace itself through setOnWorkerCountChange() while it runs.
    // The view stores no count of its own; it reports the pick and then closes the popup.
    if (const std::function<void(int)> onChange = m_onWorkerCountChange)
        onChange(count);
    setWorkerPickerShown(false);
}

void JobProgressBarView::paintEvent(QPaintEvent*)
{
    // Leaves the ground to the card that holds the embedded form.
    if (m_embedded)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), StudioTheme::withOpacity(StudioTheme::panel(), 0.95));
}
