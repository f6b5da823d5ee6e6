#pragma once

#include "services/routing/AnsweringModel.h"

#include "views/chat/ModelPickerSwitches.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QString>
#include <QUuid>

class ModelAvailabilityCache;
class ModelPickerPopover;
class ModelRegistry;
class StudioPreferences;
class UserDefaults;

// The chat input's model picker: a button naming the active profile (or "All Models")
// that opens a popover to choose the profile and set the routing switches. It keeps no
// state beyond the search text and whether the popover is open; every choice is written
// at once into the registry or the preferences, and it redraws whenever they change.
class ModelPickerMenu : public QAbstractButton {
    Q_OBJECT
    // A name longer than the button is cut at its end: the chevron stays in view.
    Q_PROPERTY(Qt::TextElideMode elideMode READ elideMode CONSTANT)

public:
    ModelPickerMenu(ModelRegistry& registry, ModelAvailabilityCache& availability, StudioPreferences& prefs,
                    UserDefaults& defaults, QWidget* parent = nullptr);
    // Over the application's registry, availability cache, preferences and defaults.
    explicit ModelPickerMenu(QWidget* parent = nullptr);

    // "All Models" while that switch is on, else the name (and first model) of the profile
    // the next request goes to, after the switch that routes it there.
    QString title() const;
    // Which profile the next request goes to, as the switches stand.
    AnsweringModel::Plan plan() const;
    QString search() const { return m_search; }
    bool isMenuOpen() const { return m_open; }
    // Opening refreshes the availability and shows the popover under the button.
    void setMenuOpen(bool open);
    // Made the first time the picker opens or it is asked for.
    ModelPickerPopover* popover();

    Qt::TextElideMode elideMode() const { return Qt::ElideRight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void menuOpenChanged(bool open);
    // "Add Models": whoever owns the settings window opens it (no section chosen).
    void settingsRequested();
    // A row choice has finished; `activeID` is what the registry made active, which may
    // be another usable profile than the one clicked.
    void profileChosen(const QUuid& activeID);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    // The popover's rows and switches, when it has been made.
    void renderPopover();
    void placePopover();
    void chooseRow(const QUuid& id, bool excluded);
    QCoro::Task<> activate(QUuid id);
    QCoro::Task<> refreshAvailability();

    ModelRegistry& m_registry;
    ModelAvailabilityCache& m_availability;
    StudioPreferences& m_prefs;
    ModelPickerSwitches m_switches;
    ModelPickerPopover* m_popover = nullptr;
    QString m_search;
    bool m_open = false;
    bool m_shownOnce = false;
};
