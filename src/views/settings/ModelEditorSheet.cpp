/*
 * Builds a dialog whose widgets write each edit straight into one working profile, so saving only
 * has to pass that profile on. Fetch and test each start a coroutine with its own copy of the
 * profile, do the blocking request through runBlocking() and resume to write the result. Both
 * write to the same result line, so the one that finishes last decides what it says. A fetch also
 * fills the model list and may set the Model ID field, whose textChanged handler then updates the
 * profile.
 */
#include "views/settings/ModelEditorSheet.h"

#include "platform/RunBlocking.h"
#include "platform/UrlText.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/OllamaEndpoints.h"
#include "services/ai/OpenAIChatClient.h"
#include "services/routing/ModelRegistry.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "views/settings/SettingsText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSheetWidth = 520;
constexpr int kModelListHeight = 96;
// Names shown in the fetch's line; the list below it holds them all.
constexpr qsizetype kNamesInLine = 3;

// The switch has no default, so a compiler can warn about an enumerator that is not handled. The
// Anthropic case leaves the switch for the final return, which also gives any unexpected value a
// label.
QString providerLabel(AIProviderKind kind)
{
    switch (kind) {
    case AIProviderKind::ollama:
        return QStringLiteral("Ollama");
    case AIProviderKind::openAICompatible:
        return QStringLiteral("OpenAI API (vLLM / Open WebUI / GCP VM)");
    case AIProviderKind::anthropic:
        break;
    }
    return QStringLiteral("Anthropic (Claude)");
}

// The picker's rows are added in this order, and both the initial selection and the activated
// handler translate between row and kind by position: row 1 is openAICompatible. Rows and list
// must keep the same order.
const QList<AIProviderKind>& providerKinds()
{
    static const QList<AIProviderKind> kinds{AIProviderKind::ollama, AIProviderKind::openAICompatible,
                                             AIProviderKind::anthropic};
    return kinds;
}

} // namespace

ModelEditorSheet::ModelEditorSheet(const ModelProfile& profile, std::function<void(const ModelProfile&)> onSave,
                                   QWidget* parent)
    : QDialog(parent)
    , m_profile(profile)
    , m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("ModelEditorSheet"));
    setWindowTitle(QStringLiteral("Model Server"));
    setPalette(StudioStyle::darkPalette());
    setFixedWidth(kSheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Model Server"), this);
    title->setFont(StudioFonts::title2(QFont::Bold));
    column->addWidget(title);

    // The form must exist before the first addField(), which appends its row to it.
    m_form = new QFormLayout;
    column->addLayout(m_form);
    m_name = addField(QStringLiteral("Display name"), false);
    // As with the other fields, the text is set before the signal is connected, so filling the
    // form does not run the edit handler.
    m_name->setText(m_profile.name);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) { m_profile.name = text; });

    m_provider = new QComboBox(this);
    m_provider->setObjectName(QStringLiteral("ProfileProviderPicker"));
    for (AIProviderKind kind : providerKinds())
        m_provider->addItem(providerLabel(kind), toRaw(kind));
    // A kind missing from the list gives -1, which selects nothing. The activated signal connected
    // below fires only for a user's choice, so code that sets the index itself must also set
    // m_profile.provider.
    m_provider->setCurrentIndex(int(providerKinds().indexOf(m_profile.provider)));
    m_form->addRow(QStringLiteral("Provider"), m_provider);
    // The URL, model and keys stay as they are when the provider changes.
    connect(m_provider, &QComboBox::activated, this,
            [this](int index) { m_profile.provider = providerKinds().value(index, m_profile.provider); });

    m_baseURL = addField(QStringLiteral("Base URL (LAN)"), false);
    m_baseURL->setText(m_profile.baseURL);
    connect(m_baseURL, &QLineEdit::textChanged, this, [this](const QString& text) { m_profile.baseURL = text; });
    m_modelID = addField(QStringLiteral("Model ID"), false);
    m_modelID->setText(m_profile.modelID);
    connect(m_modelID, &QLineEdit::textChanged, this, [this](const QString& text) { m_profile.modelID = text; });
    m_apiKey = addField(QStringLiteral("API key (optional)"), true);
    m_apiKey->setText(m_profile.apiKey);
    connect(m_apiKey, &QLineEdit::textChanged, this, [this](const QString& text) { m_profile.apiKey = text; });

    m_smartRoute = new QCheckBox(this);
    m_smartRoute->setObjectName(QStringLiteral("SmartRouteSwitch"));
    const QString smartLabel = QStringLiteral("Smart route (LAN → ") + AIClient::publicChatHost() + QLatin1Char(')');
    m_smartRoute->setAccessibleName(smartLabel);
    m_smartRoute->setChecked(m_profile.smartRoute);
    m_form->addRow(smartLabel, m_smartRoute);
    // The profile is updated first because showFallbackFields() reads m_profile.smartRoute, not
    // the check box.
    connect(m_smartRoute, &QCheckBox::toggled, this, [this](bool on) {
        m_profile.smartRoute = on;
        showFallbackFields();
    });

    // Hidden with the smart route off, but kept and saved with the profile.
    m_fallbackURL = addField(QStringLiteral("Fallback URL"), false);
    m_fallbackURL->setText(m_profile.fallbackURL);
    connect(m_fallbackURL, &QLineEdit::textChanged, this, [this](const QString& text) { m_profile.fallbackURL = text; });
    m_fallbackApiKey = addField(QStringLiteral("Fallback API key"), true);
    m_fallbackApiKey->setText(m_profile.fallbackApiKey);
    connect(m_fallbackApiKey, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_profile.fallbackApiKey = text; });
    // The toggled handler was connected after setChecked(), so the initial visibility has to be
    // set here, once both fallback rows are in the form.
    showFallbackFields();

    // The models the last fetch found; a click takes one as the Model ID.
    m_modelList = new QListWidget(this);
    m_modelList->setObjectName(QStringLiteral("FetchedModelList"));
    m_modelList->setAccessibleName(QStringLiteral("Models on the server"));
    m_modelList->setFixedHeight(kModelListHeight);
    // It stays hidden until a fetch brings at least one name.
    m_modelList->hide();
    connect(m_modelList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_modelID->setText(item->text()); });
    column->addWidget(m_modelList);

    auto* buttons = new QHBoxLayout;
    m_fetch = new QPushButton(QStringLiteral("Fetch models"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and would take Return over
    // from Save while they have the focus. Test and Cancel switch it off for the same reason.
    m_fetch->setAutoDefault(false);
    connect(m_fetch, &QPushButton::clicked, this, &ModelEditorSheet::fetchModels);
    buttons->addWidget(m_fetch);
    m_test = new QPushButton(QStringLiteral("Test Connection"), this);
    m_test->setObjectName(QStringLiteral("EditorTestConnectionButton"));
    m_test->setAutoDefault(false);
    // The task starts at once and keeps going although the returned object is dropped. It receives
    // a copy of m_profile, so edits made during the test do not reach it.
    connect(m_test, &QPushButton::clicked, this, [this] {
        setTestResult(QStringLiteral("Testing…"));
        (void)runTest(m_profile);
    });
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    // Return saves, from any field.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &ModelEditorSheet::save);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    m_testResultLine = SettingsText::monospacedCaption(QString(), this);
    m_testResultLine->setObjectName(QStringLiteral("FetchResultLine"));
    m_testResultLine->hide();
    column->addWidget(m_testResultLine);
}

// Appends one row to the form, so the order of the calls is the order on screen. A secret field
// only masks what is displayed; text() and the profile hold the plain characters.
QLineEdit* ModelEditorSheet::addField(const QString& label, bool secret)
{
    auto* field = new QLineEdit(this);
    field->setAccessibleName(label);
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    m_form->addRow(label, field);
    return field;
}

// setRowVisible() hides a field's label along with the field.
void ModelEditorSheet::showFallbackFields()
{
    m_form->setRowVisible(m_fallbackURL, m_profile.smartRoute);
    m_form->setRowVisible(m_fallbackApiKey, m_profile.smartRoute);
}

// The order matters: showFetched() puts the first name into an empty or placeholder Model ID.
QStringList ModelEditorSheet::anthropicModels()
{
    return {QStringLiteral("claude-3-5-sonnet-latest"), QStringLiteral("claude-3-5-haiku-latest"),
            QStringLiteral("claude-3-opus-latest")};
}

// showFetched() compares the field with this text to recognise an untouched Model ID, and
// ModelsSettingsPage::newServerTemplate() fills it in, so both must take it from here.
QString ModelEditorSheet::placeholderModelID()
{
    return QStringLiteral("model-name");
}

// Touches no widget, which lets runFetch() call it off the GUI thread. The models are nullopt
// after a failure but an empty list when the server answered with none, and showFetched() treats
// the two differently. Names a, b, c, d on server S give "Found 4 model(s) on S: a, b, c, …"; with
// exactly three names there is no ellipsis.
ModelEditorSheet::FetchOutcome ModelEditorSheet::fetch(const ModelProfile& profile, const CancelToken* cancel)
{
    // Every provider's case must assign this, because it is dereferenced after the switch without
    // a check. A new provider needs its own case here.
    std::optional<AIOutcome<QStringList>> listed;
    switch (profile.provider) {
    case AIProviderKind::ollama:
        listed = AIClient::listOllamaModels(profile.baseURL, cancel);
        break;
    case AIProviderKind::openAICompatible:
        listed = AIClient::listOpenAIModels(profile.baseURL, profile.apiKey, cancel);
        break;
    case AIProviderKind::anthropic:
        listed = anthropicModels();
        break;
    }
    // The server asked is named, so that a line about a wrong address says which.
    const QString server = profile.provider == AIProviderKind::anthropic
        ? QStringLiteral("Anthropic")
        : UrlText::trimSlashes(profile.baseURL);
    // With an empty base URL there is no server to name, so the error text stands alone instead of
    // following a bare colon.
    if (!listed->ok()) {
        const QString why = AIClient::friendly(listed->error());
        return {server.isEmpty() ? why : server + QStringLiteral(": ") + why, std::nullopt};
    }
    const QStringList& names = listed->value();
    if (names.isEmpty())
        return {QStringLiteral("Found 0 model(s) on ") + server + QStringLiteral(" — it lists none"), names};
    QString line = QStringLiteral("Found ") + QString::number(names.size()) + QStringLiteral(" model(s) on ") + server
        + QStringLiteral(": ") + names.mid(0, kNamesInLine).join(QStringLiteral(", "));
    if (names.size() > kNamesInLine)
        line += QStringLiteral(", …");
    return {line, names};
}

void ModelEditorSheet::fetchModels()
{
    // This has to come before the start of the task: for Anthropic the whole fetch finishes inside
    // the call below, and the other order would leave "Fetching…" over its result.
    setTestResult(QStringLiteral("Fetching…"));
    (void)runFetch(m_profile);
}

// The profile is taken by value because the coroutine can still be suspended after fetchModels()
// has returned and the form has changed.
QCoro::Task<> ModelEditorSheet::runFetch(ModelProfile profile)
{
    // The fixed Anthropic list asks no server.
    if (profile.provider == AIProviderKind::anthropic) {
        // Nothing is awaited on this path, so fetchFinished is emitted before the caller gets
        // control back.
        showFetched(fetch(profile), profile.modelID);
        co_return;
    }
    auto work = [profile](const CancelToken& cancel) { return fetch(profile, &cancel); };
    // Unwinds without touching the sheet when it closed meanwhile.
    const FetchOutcome outcome = co_await runBlocking(this, std::move(work));
    showFetched(outcome, profile.modelID);
}

// askedModelID is the Model ID as it was when the fetch began. A failed fetch changes only the
// line; the list and m_remoteModels keep the previous result. For the names x and y, a field
// holding "model-name" becomes x. A field holding z, unchanged since the start, stays and the line
// ends in "z is not among them". If z was typed while the fetch ran, that remark is left out.
void ModelEditorSheet::showFetched(const FetchOutcome& outcome, const QString& askedModelID)
{
    QString line = outcome.line;
    if (outcome.models) {
        m_remoteModels = *outcome.models;
        m_modelList->clear();
        m_modelList->addItems(m_remoteModels);
        m_modelList->setVisible(!m_remoteModels.isEmpty());
        // A Model ID still empty or the template's takes what the server has; one the user
        // typed stays, and the line says when the server does not list it.
        const QString current = m_modelID->text().trimmed();
        if (!m_remoteModels.isEmpty() && (current.isEmpty() || current == placeholderModelID()))
            m_modelID->setText(m_remoteModels.first());
        else if (!m_remoteModels.isEmpty() && !current.isEmpty() && !m_remoteModels.contains(current)
                 && current == askedModelID)
            line += QStringLiteral(" — ") + current + QStringLiteral(" is not among them");
    }
    setTestResult(line);
    // Emitted last, so that a receiver finds the line, the list and the Model ID already updated.
    Q_EMIT fetchFinished();
}

// Follows the same course as runFetch(), but changes nothing except the result line.
QCoro::Task<> ModelEditorSheet::runTest(ModelProfile profile)
{
    auto work = [profile](const CancelToken& cancel) { return ModelRegistry::connectionTestOf(profile, &cancel); };
    const QString line = co_await runBlocking(this, std::move(work));
    setTestResult(line);
    Q_EMIT testFinished();
}

// The profile is handed over as typed, with no trimming or check, before accept() closes the
// sheet. An empty callback is allowed and simply skipped.
void ModelEditorSheet::save()
{
    if (m_onSave)
        m_onSave(m_profile);
    accept();
}

// Keeps the stored text and the label the same. An empty text hides the label, so it takes no room
// in the layout.
void ModelEditorSheet::setTestResult(const QString& text)
{
    m_testResult = text;
    m_testResultLine->setText(text);
    m_testResultLine->setVisible(!text.isEmpty());
}
