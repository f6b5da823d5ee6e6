#pragma once

#include <QList>
#include <QString>

// The rules of the worker count picker. It keeps no value: it shows the count it is
// given and reports each choice.
namespace WorkerCountPickerModel {

inline constexpr int kMinCount = 1;
inline constexpr int kMaxCount = 64;
inline constexpr int kWidth = 280;
// Model calls that run at once, whatever the worker count.
inline constexpr int kParallelModelCalls = 2;

struct Preset {
    QString label;
    int value = 0;
};
// "6", "32", "128", "Super 64", in this order. Their values are reported as they are,
// 128 included: only the stepper is limited to 1...64.
QList<Preset> presets();

QString title();
QString statusLine(int active);
QString note();

// "1 worker", "7 workers".
QString stepperLabel(int count);
// One stepper step from `count` (+1 or -1), limited to 1...64; a count above the range
// steps down to 64.
int stepped(int count, int delta);

bool isSelected(int count, const Preset& preset);

} // namespace WorkerCountPickerModel
