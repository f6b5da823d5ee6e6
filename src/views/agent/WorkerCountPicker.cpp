/*
 * Builds the whole panel in the constructor from the count and the number of active workers, and
 * sends each choice through report() to the callback. Nothing here changes the count afterwards:
 * labels and highlights stay as built, and the arrows step from the count given at construction.
 * To show another count the owner has to create a new picker. The preset and arrow buttons are
 * painted by two small local classes, while texts, preset values and stepping come from
 * WorkerCountPickerModel.
 */
#include "views/agent/WorkerCountPicker.h"

#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/WorkerCountPickerModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A preset: its label on the accent tint when it is the current count, else on the
// window background, outlined by a rounded line (not clipped).
class WorkerPresetButton : public QAbstractButton {
public:
    // The highlight is fixed at construction. It is also set as a dynamic property, which can be
    // read through a plain QAbstractButton pointer where this local class is unknown.
    WorkerPresetButton(const QString& label, bool highlighted, QWidget* parent)
        : QAbstractButton(parent), m_highlighted(highlighted)
    {
        setText(label);
        setFont(StudioFonts::caption2(QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setProperty("highlighted", highlighted);
    }

    bool isHighlighted() const { return m_highlighted; }

    // With the fixed size policy this is the button's actual size: 8 pixels of room left and
    // right, 4 above and below. A text 20 wide and 12 high gives 36 by 20.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_highlighted ? StudioTheme::withOpacity(StudioTheme::accent(), 0.25)
                                               : StudioTheme::bg());
        StudioStyle::paintCard(painter, rect(), 6, Qt::transparent, StudioTheme::border());
        painter.setPen(StudioTheme::primaryText());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_highlighted;
};

// One half of the stepper: a chevron that reports one step.
class WorkerStepperArrow : public QAbstractButton {
public:
    // The arrow has no text, so the accessible name is what a screen reader can announce.
    WorkerStepperArrow(bool up, QWidget* parent) : QAbstractButton(parent), m_up(up)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(16, 11);
        setAccessibleName(up ? QStringLiteral("Increment") : QStringLiteral("Decrement"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), isDown() ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 18));
        // Taken through QRectF, the centre of 16 by 11 is (8, 5.5); the integer QRect::center()
        // would round it and shift the chevron.
        const QPointF centre = QRectF(rect()).center();
        // y grows downwards. For the up arrow the ends lie at 5.5 + 1.5 = 7 and the tip at 5.5 -
        // 1.5 = 4, so it points up; the negative value mirrors it.
        const qreal dy = m_up ? 1.5 : -1.5;
        QPainterPath chevron;
        chevron.moveTo(centre.x() - 3, centre.y() + dy);
        chevron.lineTo(centre.x(), centre.y() - dy);
        chevron.lineTo(centre.x() + 3, centre.y() + dy);
        painter.setPen(QPen(StudioTheme::primaryText(), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
    }

private:
    bool m_up;
};

} // namespace

WorkerCountPicker::WorkerCountPicker(int count, int active, std::function<void(int)> onChange, QWidget* parent)
    : QWidget(parent), m_count(count), m_active(active), m_onChange(std::move(onChange))
{
    namespace Model = WorkerCountPickerModel;
    // The width is fixed first of all because the status and the note wrap: their heights, and so
    // the panel's, follow from it.
    setFixedWidth(Model::kWidth);
    // As tall as its content, wherever it is placed.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_title = StudioStyle::plainLabel(Model::title(), StudioFonts::caption(QFont::DemiBold),
                                      StudioTheme::primaryText(), this);
    column->addWidget(m_title);

    m_status = StudioStyle::plainLabel(Model::statusLine(active), StudioFonts::caption2(), StudioTheme::muted(), this);
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    auto* stepper = new QHBoxLayout;
    stepper->setContentsMargins(0, 0, 0, 0);
    stepper->setSpacing(8);
    m_stepperLabel = StudioStyle::plainLabel(Model::stepperLabel(count), StudioFonts::caption(),
                                             StudioTheme::primaryText(), this);
    stepper->addWidget(m_stepperLabel, 0, Qt::AlignVCenter);
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    // Two arrows of 11 pixels and this gap make the stepper 23 pixels high.
    arrows->setSpacing(1);
    m_increment = new WorkerStepperArrow(true, this);
    m_decrement = new WorkerStepperArrow(false, this);
    arrows->addWidget(m_increment);
    arrows->addWidget(m_decrement);
    stepper->addLayout(arrows);
    // Takes up the spare width, so that the label and arrows stay together at the left.
    stepper->addStretch(1);
    column->addLayout(stepper);
    // Each click steps from m_count, which a click does not change: if the owner kept this picker
    // open, a second click on the same arrow would report the same number again.
    connect(m_increment, &QAbstractButton::clicked, this, [this] { report(WorkerCountPickerModel::stepped(m_count, +1)); });
    connect(m_decrement, &QAbstractButton::clicked, this, [this] { report(WorkerCountPickerModel::stepped(m_count, -1)); });

    auto* presetRow = new QHBoxLayout;
    presetRow->setContentsMargins(0, 0, 0, 0);
    presetRow->setSpacing(6);
    for (const Model::Preset& preset : Model::presets()) {
        // The model decides for each preset by itself whether it is selected, so nothing here
        // limits the highlight to a single button.
        auto* button = new WorkerPresetButton(preset.label, Model::isSelected(count, preset), this);
        presetRow->addWidget(button, 0, Qt::AlignVCenter);
        // The value is copied into the lambda because the loop's reference to the preset is gone
        // by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, value = preset.value] { report(value); });
        m_presets.append(button);
    }
    presetRow->addStretch(1);
    column->addLayout(presetRow);

    m_note = StudioStyle::plainLabel(Model::note(), StudioFonts::caption2(), StudioTheme::muted(), this);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
}

WorkerCountPicker::~WorkerCountPicker() = default;

// The cast relies on m_presets holding only WorkerPresetButton objects, which the constructor
// ensures. That class has no Q_OBJECT macro, so qobject_cast is not an option. The list is empty
// when no preset is selected.
QList<QAbstractButton*> WorkerCountPicker::highlightedPresets() const
{
    QList<QAbstractButton*> highlighted;
    for (QAbstractButton* button : m_presets) {
        if (static_cast<WorkerPresetButton*>(button)->isHighlighted())
            highlighted.append(button);
    }
    return highlighted;
}

// The one way out for arrows and presets alike. The value is passed on as it comes, without a
// range check and even when it equals the current count.
void WorkerCountPicker::report(int count)
{
    // The owner may delete the picker from inside the call.
    const std::function<void(int)> onChange = m_onChange;
    // An empty callback drops the choice; calling an empty std::function would throw. No member
    // may be used after the call, since the picker may be gone by then.
    if (onChange)
        onChange(count);
}
