#pragma once

class ModelRegistry;
class StudioPreferences;
class UserDefaults;

// The picker's three switches and the preference side of a row choice. Each write goes
// to the registry or the preferences, and every preference the picker changes is read
// back and stored once more under its "ws." key, so the stored value is the one in
// memory even when the preferences object stores elsewhere.
class ModelPickerSwitches {
public:
    ModelPickerSwitches(ModelRegistry& registry, StudioPreferences& prefs, UserDefaults& defaults);

    bool autoRoute() const;
    void setAutoRoute(bool on);

    // On only while the agent mode is max and super max is on.
    bool maxMode() const;
    // Sets the mode (saving the registry) and super max; on also turns strict obedience
    // on, off also turns "Use All Models" off.
    void setMaxMode(bool on);

    bool useAllModels() const;
    // On sets max mode (saving the registry), super max, hyper army and strict
    // obedience; off changes nothing else.
    void setUseAllModels(bool on);

    // The preference side of clicking a row, before the profile is activated: false when
    // the click does nothing (an excluded row while "Use All Models" is on); otherwise
    // "Use All Models" is turned off.
    bool prepareRowChoice(bool excluded);

private:
    void storeSuperMax();
    void storeStrictObedience();
    void storeUseAllModels();

    ModelRegistry& m_registry;
    StudioPreferences& m_prefs;
    UserDefaults& m_defaults;
};
