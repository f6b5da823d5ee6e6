/*
 * Derives the picker's texts, presets and stepping rule from the header's constants, so that a
 * changed limit reaches label, value and stepper together; nothing is stored, and each function
 * works from its arguments and those constants alone.
 */
#include "views/agent/WorkerCountPickerModel.h"

#include "services/resources/WorkerPlatformLimits.h"

#include <algorithm>

namespace WorkerCountPickerModel {

QList<Preset> presets()
{
    return {{QStringLiteral("6"), 6},
            {QStringLiteral("32"), 32},
            {QStringLiteral("128"), 128},
            {QStringLiteral("Super ") + QString::number(kMaxCount), kMaxCount}};
}

QString title()
{
    return QStringLiteral("Sub-agents working together");
}

QString statusLine(int active)
{
    return QString::number(active) + QStringLiteral(" running now · up to ") + QString::number(kParallelModelCalls)
        + QStringLiteral(" call Ollama at once · rest wait in queue");
}

QString note()
{
    return QStringLiteral("Super Mode: ") + QString::number(kMaxCount) + QStringLiteral(" workers (90% of 2×GPU). ")
        + WorkerPlatformLimits::capacitySummary() + QStringLiteral(". ") + QString::number(kParallelModelCalls)
        + QStringLiteral(" hit Ollama at once.");
}

QString stepperLabel(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" worker") : QStringLiteral(" workers"));
}

int stepped(int count, int delta)
{
    // In 64 bits so that a step from the largest int cannot overflow.
    const qint64 next = qint64(count) + delta;
    // Stepping 64 up gives 65 and returns 64, 1 down gives 0 and returns 1, and 128 lands on 64 in
    // either direction.
    return int(std::clamp<qint64>(next, kMinCount, kMaxCount));
}

bool isSelected(int count, const Preset& preset)
{
    // Only the number is compared, so stepping up to 64 also selects the Super preset.
    return count == preset.value;
}

} // namespace WorkerCountPickerModel
