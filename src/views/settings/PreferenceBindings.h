#pragma once

#include "views/settings/SettingsStepper.h"
#include "views/settings/SettingsToggleRow.h"

#include <QComboBox>
#include <QList>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <functional>
#include <utility>

// Controls of the settings pages bound to one property of a store (the preferences, the
// model registry): the control starts from the store's value, writes each change at
// once through the store's setter, and follows the store when anything else changes it,
// so two controls of one property always agree.
namespace PreferenceBindings {

template <typename Store, typename Get, typename Set, typename Changed>
SettingsToggleRow* toggle(const QString& title, const QString& subtitle, Store& store, Get get, Set set,
                          Changed changed, QWidget* parent)
{
    auto* row = new SettingsToggleRow(title, subtitle, parent);
    row->setChecked((store.*get)());
    QObject::connect(row, &SettingsToggleRow::toggled, &store, [&store, set](bool on) { (store.*set)(on); });
    QObject::connect(&store, changed, row, [row, &store, get] { row->setChecked((store.*get)()); });
    return row;
}

template <typename Store, typename Get, typename Set, typename Changed>
SettingsStepper* stepper(int minimum, int maximum, Store& store, Get get, Set set, Changed changed, QWidget* parent)
{
    auto* stepper = new SettingsStepper((store.*get)(), minimum, maximum, parent);
    QObject::connect(stepper, &SettingsStepper::valueChanged, &store, [&store, set](int value) { (store.*set)(value); });
    QObject::connect(&store, changed, stepper, [stepper, &store, get] { stepper->setValue((store.*get)()); });
    return stepper;
}

// A picker over `options` (label, value), in their order. `write` takes the chosen value.
template <typename T, typename Store, typename Changed>
QComboBox* choice(const QList<std::pair<QString, T>>& options, Store& store, std::function<T()> read,
                  std::function<void(T)> write, Changed changed, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& [label, value] : options)
        box->addItem(label);
    const auto show = [box, options, read] {
        const T current = read();
        const QSignalBlocker blocker(box);
        for (int i = 0; i < options.size(); ++i) {
            if (options[i].second == current)
                box->setCurrentIndex(i);
        }
    };
    show();
    QObject::connect(box, &QComboBox::currentIndexChanged, &store, [options, write](int index) {
        if (index >= 0 && index < options.size())
            write(options[index].second);
    });
    QObject::connect(&store, changed, box, show);
    return box;
}

} // namespace PreferenceBindings
