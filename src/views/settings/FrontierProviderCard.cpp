/*
 * Builds the provider card and keeps it in step with the stored settings. User edits are written
 * straight to the settings or the secret store, and change signals bring the stored values back
 * through refresh() and refreshKey(). A key test takes its values from FrontierKeyTest::current()
 * and is run by ModelsPageState, whose signal leads to showTestLine(). The handlers listen to
 * signals that only user input emits, so filling a control from the store does not write it back.
 */
#include "views/settings/FrontierProviderCard.h"

#include "platform/SecretCache.h"
#include "platform/UserDefaults.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/settings/FrontierCardSettings.h"
#include "views/settings/ModelsPageState.h"
#include "views/settings/SettingsText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kCardSpacing = 10;

// setText() moves the cursor to the end, which would disturb typing in the middle of a text if
// each stored keystroke came back through refresh(). It does not emit textEdited, so the storing
// handlers stay quiet.
void setTextKeepingCursor(QLineEdit* field, const QString& text)
{
    // Equal while the user types, so the cursor stays where it is.
    if (field->text() != text)
        field->setText(text);
}

void setCheckedQuietly(QCheckBox* box, bool on)
{
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

// The holder carries the margins, so the extra room goes to the divider alone and the column's
// spacing stays as it is.
QWidget* insetDivider(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(StudioStyle::dividerLine(holder));
    return holder;
}

} // namespace

FrontierProviderCard::FrontierProviderCard(ModelsPageState& state, QWidget* parent)
    : SettingsCard(kCardSpacing, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("FrontierProviderCard"));
    // Both groups of rows have to exist before the signals are connected and the first refresh
    // runs, because the refresh methods use their widgets without null checks. The order of the
    // two calls is also the order on screen.
    buildFrontierRows();
    buildLocalRows();

    // One key under these prefixes refreshes the whole card, since several lines depend on more
    // than one setting. Changes made elsewhere in the application arrive here too.
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("duzive.frontier.")) || key.startsWith(QLatin1String("duzive.local."))
            || key.startsWith(QLatin1String("duzive.ai.")))
            refresh();
    });
    // The API key is not in the defaults, so it needs a signal of its own. Service and account
    // must both match, or a change to some other secret would refresh the field.
    const SecretKey secret = FrontierModelStore::apiKeySecret();
    connect(&SecretCache::shared(), &SecretCache::changed, this,
            [this, secret](const QString& service, const QString& account) {
                if (service == secret.service && account == secret.account)
                    refreshKey();
            });
    // The test line lives in m_state and not in the card, so a card built later shows a line that
    // is already there.
    connect(&m_state, &ModelsPageState::frontierTestChanged, this, &FrontierProviderCard::showTestLine);
    // The signals report only later changes, so the first values are fetched here.
    refreshKey();
    refresh();
    showTestLine();
}

QString FrontierProviderCard::keyHintText(FrontierProvider provider)
{
    switch (provider) {
    case FrontierProvider::gemini:
        return QStringLiteral("Free key: aistudio.google.com/apikey → Get API key");
    case FrontierProvider::groq:
        return QStringLiteral("Free key: console.groq.com/keys → API Keys");
    case FrontierProvider::anthropic:
        return QStringLiteral("console.anthropic.com/settings/keys → API Keys (paid)");
    case FrontierProvider::openai:
        return QStringLiteral("platform.openai.com/api-keys → API keys (paid)");
    case FrontierProvider::openrouter:
        return QStringLiteral("openrouter.ai/keys → Keys");
    case FrontierProvider::custom:
        // Custom leaves the switch and shares the closing text with any value that has no case of
        // its own.
        break;
    }
    return QStringLiteral("Your own OpenAI-compatible server URL + key");
}

// The column, the font and the write are the same for each switch; the caller sets the object name
// and refresh() sets the state.
QCheckBox* FrontierProviderCard::addSwitch(const QString& title, const Setting<bool>& setting)
{
    auto* box = new QCheckBox(title, this);
    box->setFont(StudioFonts::body());
    column()->addWidget(box);
    // The setting is captured by copy, so the handler does not rely on the caller's reference. The
    // shown provider is stored first: on fresh settings, the first click writes the provider as
    // Anthropic and then the switch itself. clicked, unlike toggled, is not emitted by
    // setChecked().
    connect(box, &QCheckBox::clicked, this, [setting](bool on) {
        FrontierCardSettings::storeShownProviderIfAbsent();
        setting.set(on);
    });
    return box;
}

// The label serves as placeholder and as accessible name, because the placeholder disappears once
// there is text. A secret field masks its input and has no clear button.
QLineEdit* FrontierProviderCard::addField(const QString& label, bool secret)
{
    auto* field = new QLineEdit(this);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setClearButtonEnabled(!secret);
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    column()->addWidget(field);
    return field;
}

void FrontierProviderCard::buildFrontierRows()
{
    QVBoxLayout* column = this->column();
    column->addWidget(SettingsText::headline(
        QStringLiteral("Frontier Model — build quality on par with the leading AI code editors"), this));
    column->addWidget(SettingsText::caption(
        QStringLiteral("Local Ollama models (7B–14B) can't build full apps. Turn this on and paste a Claude or GPT "
                       "API key so Duzive generates real, working apps, just as the leading AI code editors do."),
        this));

    m_enabled = addSwitch(QStringLiteral("Use frontier model for all builds"), FrontierModelStore::Settings::enabled);
    m_enabled->setObjectName(QStringLiteral("FrontierEnabledSwitch"));

    m_provider = new QComboBox(this);
    m_provider->setObjectName(QStringLiteral("FrontierProviderPicker"));
    // Items follow the order of all(), and refresh() relies on that when it uses a provider's
    // position in all() as the picker index. The raw text travels as item data.
    for (FrontierProvider provider : FrontierProviders::all())
        m_provider->addItem(FrontierProviders::displayName(provider), toRaw(provider));
    column->addLayout(SettingsText::labelledRow(QStringLiteral("Provider"), m_provider, this));
    // activated comes only from the user, and also when the item already shown is picked again, so
    // choosing the displayed Anthropic stores it. No call to storeShownProviderIfAbsent() is
    // needed, as this write is the provider.
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        FrontierModelStore::Settings::provider.set(m_provider->itemData(index).toString());
    });

    m_hint = SettingsText::caption(QString(), this);
    m_hint->setObjectName(QStringLiteral("FrontierKeyHint"));
    column->addWidget(m_hint);

    // refresh() shows this field for the custom provider only. Hiding it leaves the stored URL
    // untouched.
    m_customBase = addField(QStringLiteral("Base URL (https://host/v1)"), false);
    m_customBase->setObjectName(QStringLiteral("FrontierCustomBaseField"));
    connect(m_customBase, &QLineEdit::textEdited, this, [](const QString& text) {
        FrontierCardSettings::storeShownProviderIfAbsent();
        FrontierModelStore::Settings::customBaseURL.set(text);
    });

    // Created without a label, because the label names the default model of the current provider;
    // refresh() fills it in.
    m_model = addField(QString(), false);
    m_model->setObjectName(QStringLiteral("FrontierModelField"));
    connect(m_model, &QLineEdit::textEdited, this, [](const QString& text) {
        FrontierCardSettings::storeShownProviderIfAbsent();
        FrontierModelStore::Settings::model.set(text);
    });

    m_key = addField(QStringLiteral("API key"), true);
    m_key->setObjectName(QStringLiteral("FrontierKeyField"));
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Set before the key is stored, so that a change signal caused by the write finds the flag
        // up and refreshKey() leaves the typed text alone.
        m_keyEdited = true;
        FrontierCardSettings::storeShownProviderIfAbsent();
        // Into the secret store, never the defaults file.
        FrontierModelStore::setApiKey(text, this);
        // Updated here directly, so the button follows each keystroke without waiting for the
        // secret store to report the change.
        m_test->setEnabled(!text.isEmpty());
    });

    m_fast = addSwitch(QStringLiteral("Fast mode (fastest model, snappier replies)"),
                       FrontierModelStore::Settings::fastMode);
    m_fast->setObjectName(QStringLiteral("FrontierFastModeSwitch"));
    m_advisor = addSwitch(QStringLiteral("Advisor mode (smarter model plans, fast model builds)"),
                          FrontierModelStore::Settings::advisorEnabled);
    m_advisor->setObjectName(QStringLiteral("FrontierAdvisorSwitch"));

    m_advisorLine = SettingsText::caption(QString(), this);
    m_advisorLine->setFont(StudioFonts::caption2());
    column->addWidget(m_advisorLine);

    auto* testRow = new QHBoxLayout;
    m_test = new QPushButton(QStringLiteral("Test Frontier Key"), this);
    m_test->setObjectName(QStringLiteral("TestFrontierKeyButton"));
    // The provider, base and model are taken now: a test keeps them whatever the picker
    // shows by the time the answer comes.
    connect(m_test, &QPushButton::clicked, this,
            [this] { m_state.startKeyTest(FrontierKeyTest::current(m_key->text())); });
    testRow->addWidget(m_test);
    testRow->addStretch(1);
    // Kept on one line: beside the stretch, a wrapping label could be squeezed into a narrow
    // block.
    m_status = SettingsText::caption(QString(), this);
    m_status->setObjectName(QStringLiteral("FrontierStatusLine"));
    m_status->setWordWrap(false);
    testRow->addWidget(m_status);
    column->addLayout(testRow);

    m_testLine = SettingsText::monospacedCaption(QString(), this);
    m_testLine->setObjectName(QStringLiteral("FrontierTestLine"));
    column->addWidget(m_testLine);
    column->addWidget(insetDivider(this));
}

// These switches also come from addSwitch(), so flipping one on fresh settings stores the shown
// provider too, although the setting itself concerns local models.
void FrontierProviderCard::buildLocalRows()
{
    QVBoxLayout* column = this->column();
    m_localAdvisor = addSwitch(QStringLiteral("Local Advisor (DeepSeek plans, CodeLlama builds)"),
                               LocalOllamaStore::Settings::advisorEnabled);
    m_localAdvisor->setObjectName(QStringLiteral("LocalAdvisorSwitch"));
    m_directBuild = addSwitch(QStringLiteral("Rever OV builds (no template shells)"),
                              LocalOllamaStore::Settings::aiDirectBuild);
    m_directBuild->setObjectName(QStringLiteral("DirectBuildSwitch"));
    m_localSummary = SettingsText::caption(QString(), this);
    m_localSummary->setObjectName(QStringLiteral("LocalSummaryLine"));
    m_localSummary->setFont(StudioFonts::caption2());
    column->addWidget(m_localSummary);
    column->addWidget(insetDivider(this));
}

void FrontierProviderCard::refresh()
{
    const QString raw = FrontierModelStore::Settings::provider.value();
    // A stored text that names no provider counts as Anthropic for the hint, the model label and
    // the advisor line, even though the picker then shows no selection.
    const FrontierProvider provider = FrontierCardSettings::providerFromRaw(raw);
    {
        // An absent provider shows Anthropic; a text that names none leaves no selection.
        const QSignalBlocker blocker(m_provider);
        const std::optional<FrontierProvider> named = frontierProviderFromRaw(raw);
        if (named)
            m_provider->setCurrentIndex(int(FrontierProviders::all().indexOf(*named)));
        else if (!FrontierModelStore::Settings::provider.stored())
            m_provider->setCurrentIndex(int(FrontierProviders::all().indexOf(FrontierProvider::anthropic)));
        else
            m_provider->setCurrentIndex(-1);
    }
    setCheckedQuietly(m_enabled, FrontierModelStore::Settings::enabled.value());
    // The colour goes with the provider: green where it counts as free, the secondary text colour
    // otherwise.
    m_hint->setText(keyHintText(provider));
    StudioStyle::setForeground(m_hint, FrontierProviders::isFree(provider) ? StudioTheme::systemGreen()
                                                                            : StudioTheme::secondaryText());
    m_customBase->setVisible(provider == FrontierProvider::custom);
    setTextKeepingCursor(m_customBase, FrontierModelStore::Settings::customBaseURL.value());
    // Placeholder and accessible name are replaced together, since both name the default model and
    // would otherwise still describe the previous provider.
    const QString modelLabel = QStringLiteral("Model (") + FrontierProviders::defaultModel(provider) + QLatin1Char(')');
    m_model->setPlaceholderText(modelLabel);
    m_model->setAccessibleName(modelLabel);
    setTextKeepingCursor(m_model, FrontierModelStore::Settings::model.value());
    setCheckedQuietly(m_fast, FrontierModelStore::Settings::fastMode.value());
    setCheckedQuietly(m_advisor, FrontierModelStore::Settings::advisorEnabled.value());
    // Shown whether or not advisor mode is on; both model names change with the provider.
    m_advisorLine->setText(QStringLiteral("Advisor uses ") + FrontierProviders::advisorModel(provider)
                           + QStringLiteral(" to plan, then ") + FrontierProviders::fastModel(provider)
                           + QStringLiteral(" to execute — near top quality on the free tier."));
    m_status->setText(FrontierModelStore::statusSummary());
    // Green reflects the enabled switch alone, not whether a key is present or a test succeeded.
    StudioStyle::setForeground(m_status, FrontierModelStore::Settings::enabled.value() ? StudioTheme::systemGreen()
                                                                                      : StudioTheme::secondaryText());
    setCheckedQuietly(m_localAdvisor, LocalOllamaStore::advisorEnabled());
    setCheckedQuietly(m_directBuild, LocalOllamaStore::aiDirectBuild());
    m_localSummary->setText(LocalOllamaStore::statusSummary());
}

void FrontierProviderCard::refreshKey()
{
    // The stored key arrives from the keyring after the card opened; what the user typed
    // meanwhile is not replaced.
    if (!m_keyEdited)
        setTextKeepingCursor(m_key, FrontierModelStore::apiKey());
    // Judged by the field and not by the store, because a test sends the text in the field. This
    // covers a typed key as well as a loaded one.
    m_test->setEnabled(!m_key->text().isEmpty());
    // Repeated from refresh(), which a change of the secret does not trigger by itself.
    m_status->setText(FrontierModelStore::statusSummary());
}

// An empty line is hidden, so it takes no room in the card until there is a text to show.
void FrontierProviderCard::showTestLine()
{
    m_testLine->setText(m_state.frontierTest());
    m_testLine->setVisible(!m_state.frontierTest().isEmpty());
}
