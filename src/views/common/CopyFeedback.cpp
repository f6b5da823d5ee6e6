/*
 * Holds the copied state, schedules its resets and dresses a button to match. showOn() sets the
 * button once and keeps no link to it, so it has to be called again after activeChanged.
 */
#include "views/common/CopyFeedback.h"

#include "platform/Clock.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QAbstractButton>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kFeedbackTime{1500};

} // namespace

CopyFeedback::CopyFeedback(QObject* parent)
    : QObject(parent)
{
}

void CopyFeedback::trigger()
{
    setActive(true);
    // A fresh id per copy keeps overlapping resets from replacing each other's handle in the map.
    const quint64 id = m_nextReset++;
    m_resets[id] = Clock::shared().singleShot(kFeedbackTime, this, [this, id] {
        // The handle is dropped after this call returns.
        QMetaObject::invokeMethod(this, [this, id] { m_resets.erase(id); }, Qt::QueuedConnection);
        setActive(false);
    });
}

QColor CopyFeedback::showOn(QAbstractButton* button, int iconSize) const
{
    const QColor tint = m_active ? StudioTheme::systemGreen() : StudioTheme::accent();
    button->setText(m_active ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    button->setIcon(StudioIcons::icon(m_active ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.doc"),
                                      tint, iconSize));
    return tint;
}

void CopyFeedback::setActive(bool active)
{
    // With copies at 0 and 1000 ms, the reset at 1500 turns the state off and the one at 2500
    // stops here without a signal.
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged(active);
}
