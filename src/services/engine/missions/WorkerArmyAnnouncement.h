#pragma once

#include <QString>

// The chat texts with which a worker army announces itself. The figure of workers that
// run at once is the fixed "2" of these texts; the queue decides the real number. Pure.
namespace WorkerArmyAnnouncement {

// The figure the launch texts name for the workers that run at once.
inline constexpr int kConcurrentFigure = 2;

// "⚡ **Ruvev Odiz** — n worker slices …", followed by the Use All Models note when
// `useAllModels` is on (`usableModels` coding models found, shown as at least 1).
QString hyperArmyMessage(int workers, bool useAllModels, int usableModels);

// "✅ **n workers spawned** — …", with the same note.
QString parallelWorkersMessage(int workers, bool useAllModels, int usableModels);

// "**Use All Models** — k coding-team models active (…)." and the three lines on how the
// slices are routed; the list names the coding-team presets in preset order.
QString useAllModelsNote(int usableModels);

} // namespace WorkerArmyAnnouncement
