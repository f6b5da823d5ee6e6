#include "views/agent/DerozuSpinningDots.h"

#include "platform/Clock.h"
#include "theme/StudioTheme.h"

#include <QPainter>
#include <chrono>

namespace {

// 1 January 2001 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 kSpinnerReferenceMs = 978'307'200'000;

qint64 spinnerStep(const QDateTime& now)
{
    const qint64 ms = now.toMSecsSinceEpoch() - kSpinnerReferenceMs;
    // Whole milliseconds keep every step boundary exact, where seconds / 0.32 in
    // floating point would land a boundary on the wrong side.
    return ms / DerozuSpinningDots::kStepMs; // truncates toward zero
}

} // namespace

DerozuSpinningDots::DerozuSpinningDots(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setAccessibleName(QStringLiteral("Working"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_activeDot = activeDotIndex(Clock::shared().now());
}

DerozuSpinningDots::~DerozuSpinningDots() = default;

int DerozuSpinningDots::activeDotIndex(const QDateTime& now)
{
    const int remainder = int(spinnerStep(now) % 3);
    return remainder < 0 ? remainder + 3 : remainder;
}

int DerozuSpinningDots::msUntilNextStep(const QDateTime& now)
{
    const qint64 ms = now.toMSecsSinceEpoch() - kSpinnerReferenceMs;
    qint64 into = ms % kStepMs;
    if (into < 0)
        into += kStepMs;
    return int(kStepMs - into);
}

void DerozuSpinningDots::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    scheduleNextTick();
}

void DerozuSpinningDots::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_tick.reset();
}

void DerozuSpinningDots::scheduleNextTick()
{
    // One single shot per step, aimed at the step's boundary, so that spinners created
    // at different moments change together and a late tick does not drift the phase.
    const int delay = msUntilNextStep(Clock::shared().now());
    m_tick = Clock::shared().singleShot(std::chrono::milliseconds(delay), this, [this] {
        refresh();
        if (isVisible())
            scheduleNextTick();
        else
            m_tick.reset();
    });
}

void DerozuSpinningDots::refresh()
{
    const int dot = activeDotIndex(Clock::shared().now());
    if (dot == m_activeDot)
        return;
    m_activeDot = dot;
    update();
}

void DerozuSpinningDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    constexpr qreal diameter = 4.5;
    constexpr qreal gap = 3;
    const qreal rowWidth = 3 * diameter + 2 * gap;
    const qreal left = (width() - rowWidth) / 2;
    const qreal centreY = height() / 2.0;
    for (int i = 0; i < 3; ++i) {
        const bool active = i == m_activeDot;
        const qreal scale = active ? 1.15 : 0.85;
        const qreal d = diameter * scale;
        const qreal centreX = left + diameter / 2 + i * (diameter + gap);
        painter.setBrush(StudioTheme::withOpacity(StudioTheme::muted(), active ? 1.0 : 0.22));
        painter.drawEllipse(QRectF(centreX - d / 2, centreY - d / 2, d, d));
    }
}
