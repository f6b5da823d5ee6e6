/*
 * Builds the agent settings as one column of toggles and pickers, each bound to its store through
 * a getter, a setter and a change signal. Most rows work on StudioPreferences, while the default
 * mode lives in ModelRegistry and is saved there by its picker. The registry's mode signal also
 * drives the dimming of the "Use All Models" row, whether the mode was changed here or elsewhere.
 * The picker callbacks refer to both stores directly, so the stores must outlive the page.
 */
#include "views/settings/AgentsSettingsPage.h"

#include "services/foundation/AgentPreferenceLabels.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "views/settings/PreferenceBindings.h"
#include "views/settings/SettingsText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The step counts are fixed text, not read from the registry, so they must be kept in line by hand
// with the limits they describe. The 128 is repeated in the "Super Max" row's caption below.
QString modeChoiceText(AgentMode mode)
{
    return mode == AgentMode::fast ? QStringLiteral("Fast — Quick edits · 12 steps")
                                   : QStringLiteral("Max — Super Max · 128 steps · all models · full builds");
}

} // namespace

AgentsSettingsPage::AgentsSettingsPage(StudioPreferences& prefs, ModelRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
{
    using SP = StudioPreferences;
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);

    // Both texts name the Mac Command key, so they pass through PlatformWords::forHost before
    // being shown.
    column->addWidget(PreferenceBindings::toggle(PlatformWords::forHost(QStringLiteral("Submit with ⌘ + Enter")),
                                                 PlatformWords::forHost(QStringLiteral("⌘↩ submits, Enter newline")),
                                                 prefs,
                                                 &SP::submitWithCmdEnter, &SP::setSubmitWithCmdEnter,
                                                 &SP::submitWithCmdEnterChanged, this));

    // Each entry pairs the shown text with the value it stores. The picker gets just these pairs,
    // so a new QueueSendMode value has to be added here to be offered.
    const QList<std::pair<QString, QueueSendMode>> queueModes{
        {AgentPreferenceLabels::label(QueueSendMode::afterCurrent), QueueSendMode::afterCurrent},
        {AgentPreferenceLabels::label(QueueSendMode::multitask), QueueSendMode::multitask}};
    // The callbacks capture `prefs` by reference. Because it is itself a reference, they refer to
    // the caller's object and stay valid after the constructor returns, for as long as that object
    // lives.
    QComboBox* queue = PreferenceBindings::choice<QueueSendMode>(
        queueModes, prefs, [&prefs] { return prefs.queueMode(); },
        [&prefs](QueueSendMode mode) { prefs.setQueueMode(mode); }, &SP::queueModeChanged, this);
    // The object name is separate from the visible label, so the picker can be found with
    // findChild() even if the wording changes.
    queue->setObjectName(QStringLiteral("QueueMessagesPicker"));
    column->addLayout(SettingsText::labelledRow(QStringLiteral("Queue Messages"), queue, this));

    const QList<std::pair<QString, AgentRunMode>> runModes{
        {AgentPreferenceLabels::label(AgentRunMode::ask), AgentRunMode::ask},
        {AgentPreferenceLabels::label(AgentRunMode::runEverything), AgentRunMode::runEverything}};
    QComboBox* run = PreferenceBindings::choice<AgentRunMode>(
        runModes, prefs, [&prefs] { return prefs.runMode(); }, [&prefs](AgentRunMode mode) { prefs.setRunMode(mode); },
        &SP::runModeChanged, this);
    run->setObjectName(QStringLiteral("RunModePicker"));
    column->addLayout(SettingsText::labelledRow(QStringLiteral("Run Mode"), run, this));

    column->addWidget(PreferenceBindings::toggle(QStringLiteral("Agent Autocomplete"),
                                                 QStringLiteral("Contextual suggestions while typing"), prefs,
                                                 &SP::agentAutocomplete, &SP::setAgentAutocomplete,
                                                 &SP::agentAutocompleteChanged, this));
    column->addWidget(PreferenceBindings::toggle(QStringLiteral("Web Search Tool"),
                                                 QStringLiteral("Allow agent web context in prompts"), prefs,
                                                 &SP::webSearchEnabled, &SP::setWebSearchEnabled,
                                                 &SP::webSearchEnabledChanged, this));

    const QList<std::pair<QString, AgentMode>> modes{{modeChoiceText(AgentMode::fast), AgentMode::fast},
                                                     {modeChoiceText(AgentMode::max), AgentMode::max}};
    // Unlike the pickers above, this one is bound to the registry, both for its value and for the
    // signal that reports changes.
    QComboBox* mode = PreferenceBindings::choice<AgentMode>(
        modes, registry, [&registry] { return registry.agentMode(); },
        [&registry](AgentMode chosen) {
            // The mode is set first so that save() sees the new value; in the reverse order the
            // previous mode would be saved. The preference rows make no such save call here.
            registry.setAgentMode(chosen);
            registry.save();
        },
        &ModelRegistry::agentModeChanged, this);
    mode->setObjectName(QStringLiteral("DefaultModePicker"));
    column->addLayout(SettingsText::labelledRow(QStringLiteral("Default Mode"), mode, this));

    column->addWidget(PreferenceBindings::toggle(QStringLiteral("Super Max (all models)"),
                                                 QStringLiteral("LAN codes + remote reviews · 128 steps · no stub builds"),
                                                 prefs, &SP::superMaxEnabled, &SP::setSuperMaxEnabled,
                                                 &SP::superMaxEnabledChanged, this));
    // Kept in a member because followAgentMode() and useAllModelsOpacity() reach the row's opacity
    // effect through it.
    m_useAllModels = PreferenceBindings::toggle(
        QStringLiteral("Use All Models"),
        QStringLiteral("Each worker slice → best model · skips remote until API key set · programming models for code"), prefs,
        &SP::useAllModelsEnabled, &SP::setUseAllModelsEnabled, &SP::useAllModelsEnabledChanged, this);
    // Opacity for a single child widget needs a graphics effect, as setWindowOpacity() applies
    // only to top-level windows. The widget owns the effect and holds one at a time; installing
    // another would delete this one and break the casts in the two methods below.
    m_useAllModels->setGraphicsEffect(new QGraphicsOpacityEffect(m_useAllModels));
    column->addWidget(m_useAllModels);
    column->addWidget(PreferenceBindings::toggle(QStringLiteral("Ruvev Odiz"),
                                                 QStringLiteral("Parallel worker slices · auto verify · 2 AI slots at once"),
                                                 prefs, &SP::hyperArmyEnabled, &SP::setHyperArmyEnabled,
                                                 &SP::hyperArmyEnabledChanged, this));
    column->addWidget(PreferenceBindings::toggle(QStringLiteral("Strict obedience (Max)"),
                                                 QStringLiteral("User is boss — execute tools, no lectures on dev tasks"),
                                                 prefs, &SP::strictObedience, &SP::setStrictObedience,
                                                 &SP::strictObedienceChanged, this));
    column->addWidget(PreferenceBindings::toggle(QStringLiteral("Completion sound"),
                                                 QStringLiteral("Beep when any job finishes"), prefs, &SP::completionSound,
                                                 &SP::setCompletionSound, &SP::completionSoundChanged, this));
    column->addWidget(SettingsText::caption(
        QStringLiteral("Multitask: Queue = parallel jobs. Each finishes with green ✅ JOB COMPLETE banner + full summary."),
        this));

    // Connected only after the row and its effect exist, since the slot uses both without a null
    // check.
    connect(&registry, &ModelRegistry::agentModeChanged, this, &AgentsSettingsPage::followAgentMode);
    // The signal reports later changes only, so the starting state is set by hand. Without this
    // call the row would keep the effect's default opacity of 0.7 in either mode.
    followAgentMode();
}

// Reads the value from the effect itself rather than working it out from the mode, so it reports
// what is really applied to the row.
double AgentsSettingsPage::useAllModelsOpacity() const
{
    return static_cast<QGraphicsOpacityEffect*>(m_useAllModels->graphicsEffect())->opacity();
}

// Changes only how the row looks: in max mode it is drawn at 1.0, otherwise at kDimmedOpacity. The
// toggle is not disabled and its stored preference is not touched, so a choice made in max mode is
// still there after switching to fast and back.
void AgentsSettingsPage::followAgentMode()
{
    auto* effect = static_cast<QGraphicsOpacityEffect*>(m_useAllModels->graphicsEffect());
    effect->setOpacity(m_registry.agentMode() == AgentMode::max ? 1.0 : kDimmedOpacity);
}
