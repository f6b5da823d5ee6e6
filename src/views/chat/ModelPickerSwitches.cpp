/*
 * Reads and writes the settings behind three switches that are not independent: turning one on or
 * off can change others. A setter writes the registry or the preferences first and then stores
 * what the preferences report back, so the order within each pair of calls matters. The object
 * keeps no state but three references, which must outlive it, and the getters ask afresh on each
 * call. Nothing here turns strict obedience or hyper army off again.
 */
#include "views/chat/ModelPickerSwitches.h"

#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "services/routing/ModelRegistry.h"

ModelPickerSwitches::ModelPickerSwitches(ModelRegistry& registry, StudioPreferences& prefs, UserDefaults& defaults)
    : m_registry(registry)
    , m_prefs(prefs)
    , m_defaults(defaults)
{
}

bool ModelPickerSwitches::autoRoute() const
{
    return m_prefs.autoModelRoute();
}

void ModelPickerSwitches::setAutoRoute(bool on)
{
    m_prefs.setAutoModelRoute(on);
    StudioSettings::autoModelRoute.set(m_prefs.autoModelRoute(), m_defaults);
}

bool ModelPickerSwitches::maxMode() const
{
    return m_registry.agentMode() == AgentMode::max && m_prefs.superMaxEnabled();
}

// Turning max mode on leaves "Use All Models" as it was. Turning it off always selects the fast
// agent mode, whichever mode was set before.
void ModelPickerSwitches::setMaxMode(bool on)
{
    m_registry.setAgentMode(on ? AgentMode::max : AgentMode::fast);
    m_registry.save();
    m_prefs.setSuperMaxEnabled(on);
    storeSuperMax();
    if (on) {
        m_prefs.setStrictObedience(true);
        storeStrictObedience();
    } else {
        m_prefs.setUseAllModelsEnabled(false);
        storeUseAllModels();
    }
}

bool ModelPickerSwitches::useAllModels() const
{
    return m_prefs.useAllModelsEnabled();
}

// After turning this off, maxMode still answers as before, since the agent mode and super max stay
// untouched.
void ModelPickerSwitches::setUseAllModels(bool on)
{
    if (on) {
        m_registry.setAgentMode(AgentMode::max);
        m_registry.save();
        m_prefs.setSuperMaxEnabled(true);
        storeSuperMax();
        m_prefs.setHyperArmyEnabled(true);
        StudioSettings::hyperArmyEnabled.set(m_prefs.hyperArmyEnabled(), m_defaults);
        m_prefs.setStrictObedience(true);
        storeStrictObedience();
    }
    m_prefs.setUseAllModelsEnabled(on);
    storeUseAllModels();
}

// While "Use All Models" is off, the answer is true even for an excluded row, and nothing is
// written.
bool ModelPickerSwitches::prepareRowChoice(bool excluded)
{
    if (!m_prefs.useAllModelsEnabled())
        return true;
    if (excluded)
        return false;
    m_prefs.setUseAllModelsEnabled(false);
    storeUseAllModels();
    return true;
}

// Stores the value held by the preferences rather than the one just requested, so it has to run
// after the setter.
void ModelPickerSwitches::storeSuperMax()
{
    StudioSettings::superMaxEnabled.set(m_prefs.superMaxEnabled(), m_defaults);
}

void ModelPickerSwitches::storeStrictObedience()
{
    StudioSettings::strictObedience.set(m_prefs.strictObedience(), m_defaults);
}

void ModelPickerSwitches::storeUseAllModels()
{
    StudioSettings::useAllModelsEnabled.set(m_prefs.useAllModelsEnabled(), m_defaults);
}
