/*
 * Builds the media settings page from top to bottom, with each helper appending to the one column
 * layout that the constructor installs first. Plain fields and switches write to their settings
 * straight from the widget's signal, while keys go through the services that own them. The GPU
 * group also runs backwards: setting watches and signals of the throttle monitor and idle
 * coordinator lead to refreshGpu(), which redraws the group from current values. The media test
 * runs in a coroutine and leaves its text in the shared connection line, from which
 * refreshResult() copies it to the page.
 */
#include "views/settings/MediaSettingsPage.h"

#include "platform/RunBlocking.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/chat/GeminiVisionService.h"
#include "services/media/MediaApiKeys.h"
#include "services/media/MediaConfig.h"
#include "services/resources/ResourceSettings.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/settings/SettingsConnectionTest.h"
#include "views/settings/SettingsSecretField.h"
#include "views/settings/SettingsStepper.h"
#include "views/settings/SettingsText.h"
#include "views/settings/SettingsToggleRow.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {

constexpr int kMinimumIdleMinutes = 1;
constexpr int kMaximumIdleMinutes = 15;
// Percent shown when the stored cap is absent or unusable; see cpuCapCaption().
constexpr double kFallbackCpuCap = 5;
// Addresses, keys and paths are long: their fields are wide enough to show most of them.
constexpr int kFieldMinimumWidth = 340;

// Precondition: the page already has a QVBoxLayout as its layout. The cast is unchecked, so the
// constructor calls pageColumn() before any of the add methods.
QVBoxLayout* column(QWidget* page)
{
    return static_cast<QVBoxLayout*>(page->layout());
}

void addGroupTitle(QWidget* page, const QString& title)
{
    QLabel* label = SettingsText::headline(title, page);
    label->setObjectName(QStringLiteral("MediaGroupTitle"));
    column(page)->addSpacing(4);
    column(page)->addWidget(label);
}

// A text field that shows `shown` and writes every edit through `write`.
QLineEdit* textField(QWidget* page, const QString& objectName, const QString& shown,
                     std::function<void(const QString&)> write)
{
    auto* field = new QLineEdit(shown, page);
    field->setObjectName(objectName);
    // textEdited fires for user edits only, not for setText(), so filling the field from code does
    // not write the setting. Each keystroke is written, half-typed text included.
    QObject::connect(field, &QLineEdit::textEdited, page, [write](const QString& text) { write(text); });
    return field;
}

void addLabelled(QWidget* page, const QString& title, QWidget* control)
{
    control->setMinimumWidth(kFieldMinimumWidth);
    column(page)->addLayout(SettingsText::labelledRow(title, control, page));
}

QLabel* statusText(QWidget* page, const QString& objectName, const QFont& font, const QColor& colour)
{
    QLabel* label = SettingsText::caption(QString(), page);
    label->setObjectName(objectName);
    label->setFont(font);
    StudioStyle::setForeground(label, colour);
    return label;
}

// A switch that shows `setting` and writes every change to it.
SettingsToggleRow* settingToggle(QWidget* page, const QString& title, const char* objectName,
                                 const Setting<bool>& setting)
{
    auto* row = new SettingsToggleRow(title, QString(), page);
    row->setObjectName(QLatin1String(objectName));
    row->setChecked(setting.value());
    // The setting is captured by reference and used on each toggle, so it must outlive the page;
    // callers pass namespace-scope settings. The handler is connected after setChecked(), so
    // showing the stored value does not write it back.
    QObject::connect(row, &SettingsToggleRow::toggled, page, [&setting](bool on) { setting.set(on); });
    column(page)->addWidget(row);
    return row;
}

void setDimmed(QWidget* widget, bool dimmed)
{
    // Precondition: the widget already carries a QGraphicsOpacityEffect. Without one
    // graphicsEffect() is null and the unchecked cast would be dereferenced. Disabling also
    // reaches the children, which is how the stepper inside the idle row stops responding.
    widget->setEnabled(!dimmed);
    static_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())
        ->setOpacity(dimmed ? MediaSettingsPage::kDimmedOpacity : 1.0);
}

int storedIdleMinutes()
{
    // Zero and negative values count as unset and give the default of 2. Larger ones are limited
    // while still 64 bits wide, because narrowing first could wrap: 4294967297 would become 1
    // instead of the largest int.
    const qint64 stored = GPUComputePolicy::Settings::gpuIdleMinutes.value();
    return stored > 0 ? int(std::min<qint64>(stored, std::numeric_limits<int>::max()))
                      : MediaSettingsPage::kDefaultIdleMinutes;
}

QString idleLabel(int minutes)
{
    return QStringLiteral("Unload after ") + QString::number(minutes) + QStringLiteral(" min idle");
}

} // namespace

MediaSettingsPage::MediaSettingsPage(SettingsConnectionTest& connectionTest, QWidget* parent)
    : QWidget(parent)
    , m_connectionTest(connectionTest)
{
    SettingsText::pageColumn(this, 10);
    addCheckpointGroups();
    addServerGroups();
    addGpuGroup();
    addKeyGroups();

    m_test = new QPushButton(QStringLiteral("Test Media Models"), this);
    m_test->setObjectName(QStringLiteral("TestMediaModelsButton"));
    // Never disabled: each press runs one more test, and the last to end shows.
    connect(m_test, &QPushButton::clicked, this, [this] { (void)runMediaTest(); });
    column(this)->addSpacing(4);
    column(this)->addWidget(m_test, 0, Qt::AlignLeft);
    m_result = SettingsText::monospacedCaption(QString(), this);
    m_result->setObjectName(QStringLiteral("MediaTestResult"));
    column(this)->addWidget(m_result);
    connect(&m_connectionTest, &SettingsConnectionTest::textChanged, this, &MediaSettingsPage::refreshResult);
    // The connection line may already hold text from an earlier test, so it is shown at once
    // instead of waiting for the next change.
    refreshResult();
}

void MediaSettingsPage::addCheckpointGroups()
{
    addGroupTitle(this, QStringLiteral("Active checkpoint"));
    m_checkpoint = new QComboBox(this);
    m_checkpoint->setObjectName(QStringLiteral("ImageModelPicker"));
    // A QComboBox filled through addItem() uses a QStandardItemModel by default; the cast is
    // needed because only the items carry the flags and font that set a category apart.
    auto* model = static_cast<QStandardItemModel*>(m_checkpoint->model());
    const QString active = MediaCheckpoint::activeID();
    const QList<std::pair<QString, QList<MediaCheckpoint>>> groups = MediaCheckpoint::byCategory();
    for (const auto& [category, presets] : groups) {
        // The category heads its group and cannot be chosen.
        m_checkpoint->addItem(category);
        QStandardItem* head = model->item(model->rowCount() - 1);
        head->setFlags(head->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        head->setFont(StudioFonts::body(QFont::DemiBold));
        for (const MediaCheckpoint& preset : presets) {
            m_checkpoint->addItem(QStringLiteral("  ") + preset.name + QStringLiteral(" (") + preset.qualityTag
                                      + QLatin1Char(')'),
                                  preset.id);
            if (preset.id == active)
                m_checkpoint->setCurrentIndex(m_checkpoint->count() - 1);
        }
    }
    // QComboBox makes the first entry added to an empty list current, so with no matching preset a
    // category head would be shown. Index -1 leaves the picker blank and the stored id untouched.
    if (m_checkpoint->currentData().toString() != active)
        m_checkpoint->setCurrentIndex(-1);
    // Connected after the current entry is shown: opening the page writes nothing.
    connect(m_checkpoint, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Heads carry no id, and index -1 yields an invalid QVariant, so both give an empty string
        // and are not stored.
        const QString id = m_checkpoint->itemData(index).toString();
        if (!id.isEmpty())
            MediaCheckpointSettings::activeCheckpointID.set(id);
    });
    addLabelled(this, QStringLiteral("Image model"), m_checkpoint);

    // Lists the same groups again as plain text, pairing each preset with its sdWebUICheckpoint,
    // which the picker does not show.
    for (const auto& [category, presets] : groups) {
        addGroupTitle(this, category);
        for (const MediaCheckpoint& preset : presets)
            column(this)->addWidget(SettingsText::caption(preset.name + QStringLiteral(" → ") + preset.sdWebUICheckpoint, this));
    }
}

void MediaSettingsPage::addServerGroups()
{
    addGroupTitle(this, QStringLiteral("SD WebUI"));
    addLabelled(this, QStringLiteral("URL"),
                textField(this, QStringLiteral("SDWebUIURLField"), MediaConfig::sdWebUIURL(),
                          [](const QString& text) { MediaConfig::sdWebUIURLSetting.set(text); }));
    addGroupTitle(this, QStringLiteral("ComfyUI"));
    addLabelled(this, QStringLiteral("URL"),
                textField(this, QStringLiteral("ComfyUIURLField"), MediaConfig::comfyUIURL(),
                          [](const QString& text) { MediaConfig::comfyUIURLSetting.set(text); }));
}

void MediaSettingsPage::addGpuGroup()
{
    namespace GPU = GPUComputePolicy::Settings;
    addGroupTitle(this, QStringLiteral("GPU Compute"));

    settingToggle(this, QStringLiteral("GPU only for agents (no CPU inference)"), "GpuOnlyToggle", GPU::gpuOnly);
    m_cpuCap = statusText(this, QStringLiteral("CpuCapCaption"), StudioFonts::caption2(), StudioTheme::tertiaryText());
    column(this)->addWidget(m_cpuCap);
    m_preferGPU = settingToggle(this, QStringLiteral("Prefer GPU for Ollama / SD / ComfyUI"), "PreferGpuToggle",
                                GPU::preferGPU);
    // Shows what the policy applies (refreshGpu): an unset key follows the GPU-only switch.
    m_forceGPU = settingToggle(this, QStringLiteral("Force GPU only (skip CPU fallback)"), "ForceGpuToggle", GPU::forceGPU);
    // Each effect belongs to its widget, which deletes it. Both are installed before the
    // refreshGpu() call at the end of this method, because setDimmed() relies on them.
    m_forceGPU->setGraphicsEffect(new QGraphicsOpacityEffect(m_forceGPU));
    m_quietWhenIdle = settingToggle(this, QStringLiteral("Quiet GPUs when idle (unload Ollama)"), "QuietWhenIdleToggle",
                                    GPU::gpuQuietWhenIdle);

    // Label and stepper share one container so that a single effect and a single setEnabled()
    // cover the pair.
    m_idleRow = new QWidget(this);
    m_idleRow->setGraphicsEffect(new QGraphicsOpacityEffect(m_idleRow));
    auto* idleLine = new QHBoxLayout(m_idleRow);
    idleLine->setContentsMargins(0, 0, 0, 0);
    m_idleLabel = SettingsText::body(idleLabel(storedIdleMinutes()), m_idleRow);
    idleLine->addWidget(m_idleLabel, 1);
    m_idleMinutes = new SettingsStepper(storedIdleMinutes(), kMinimumIdleMinutes, kMaximumIdleMinutes, m_idleRow);
    m_idleMinutes->setObjectName(QStringLiteral("IdleMinutesStepper"));
    idleLine->addWidget(m_idleMinutes);
    // The label is updated here because refreshGpu() touches neither it nor the stepper's value.
    connect(m_idleMinutes, &SettingsStepper::valueChanged, this, [this](int minutes) {
        GPU::gpuIdleMinutes.set(minutes);
        m_idleLabel->setText(idleLabel(minutes));
    });
    column(this)->addWidget(m_idleRow);

    m_policyStatus = statusText(this, QStringLiteral("GpuPolicyStatus"), StudioFonts::caption(), StudioTheme::secondaryText());
    m_throttleStatus =
        statusText(this, QStringLiteral("ThrottleStatus"), StudioFonts::caption2(), StudioTheme::tertiaryText());
    m_idleStatus = statusText(this, QStringLiteral("GpuIdleStatus"), StudioFonts::caption2(), StudioTheme::tertiaryText());
    column(this)->addWidget(m_policyStatus);
    column(this)->addWidget(m_throttleStatus);
    column(this)->addWidget(m_idleStatus);

    // Whatever changes the policy's keys (this page or anything else) redraws the group.
    for (const Setting<bool>* setting : {&GPU::gpuOnly, &GPU::preferGPU, &GPU::forceGPU, &GPU::gpuQuietWhenIdle})
        setting->watch(this, [this](bool) { refreshGpu(); });
    // The cap has no control on this page; it is watched so that the caption follows changes made
    // elsewhere.
    ResourceSettings::agentCpuCapPercent.watch(this, [this](double) { refreshGpu(); });
    connect(&ResourceThrottleMonitor::shared(), &ResourceThrottleMonitor::statusLineChanged, this,
            &MediaSettingsPage::refreshGpu);
    connect(&GPUIdleCoordinator::shared(), &GPUIdleCoordinator::isQuietIdleChanged, this, &MediaSettingsPage::refreshGpu);
    connect(&GPUIdleCoordinator::shared(), &GPUIdleCoordinator::lastQuietSummaryChanged, this,
            &MediaSettingsPage::refreshGpu);
    // The first fill, placed last because refreshGpu() dereferences widgets created throughout
    // this method.
    refreshGpu();
}

void MediaSettingsPage::addKeyGroups()
{
    addGroupTitle(this, QStringLiteral("Google Gemini Vision (read photos / OCR)"));
    // The callback captures the page, but the page is also the field's parent, so the field does
    // not outlive it.
    auto* gemini = new SettingsSecretField(GeminiVisionService::apiKeySecret(), [this](const QString& key) {
        GeminiVisionService::setApiKey(key, this);
    }, this);
    gemini->setObjectName(QStringLiteral("GeminiApiKeyField"));
    addLabelled(this, QStringLiteral("Gemini API key (aistudio.google.com)"), gemini);
    column(this)->addWidget(SettingsText::caption(
        QStringLiteral("Analyze images: \"analyze ~/Desktop/photo.png what's in this?\""), this));

    addGroupTitle(this, QStringLiteral("ElevenLabs"));
    (void)MediaApiKeys::lookup(MediaApiKeys::kElevenLabsApiKey); // moves a key an older version left in the defaults
    // Constructed after the lookup above, so that a moved key is already in place when the field
    // is given its secret.
    auto* elevenLabs = new SettingsSecretField(MediaApiKeys::secret(MediaApiKeys::kElevenLabsApiKey), [this](const QString& key) {
        MediaApiKeys::write(MediaApiKeys::kElevenLabsApiKey, key, this);
    }, this);
    elevenLabs->setObjectName(QStringLiteral("ElevenLabsApiKeyField"));
    addLabelled(this, QStringLiteral("API key"), elevenLabs);
    addLabelled(this, QStringLiteral("Voice ID"),
                textField(this, QStringLiteral("ElevenLabsVoiceField"), MediaConfig::elevenLabsVoiceId(),
                          [](const QString& text) { MediaConfig::elevenLabsVoiceIdSetting.set(text); }));

    addGroupTitle(this, QStringLiteral("Meshy (3D models)"));
    (void)MediaApiKeys::lookup(MediaApiKeys::kMeshyApiKey);
    auto* meshy = new SettingsSecretField(MediaApiKeys::secret(MediaApiKeys::kMeshyApiKey), [this](const QString& key) {
        MediaApiKeys::write(MediaApiKeys::kMeshyApiKey, key, this);
    }, this);
    meshy->setObjectName(QStringLiteral("MeshyApiKeyField"));
    addLabelled(this, QStringLiteral("API key"), meshy);

    addGroupTitle(this, QStringLiteral("Output"));
    // Reads the setting's stored value, so the field is blank when none is stored; the other text
    // fields show what a MediaConfig function returns.
    addLabelled(this, QStringLiteral("Path"),
                textField(this, QStringLiteral("OutputPathField"), MediaConfig::outputDirSetting.stored().value_or(QString()),
                          [](const QString& text) { MediaConfig::outputDirSetting.set(text); }));
}

QString MediaSettingsPage::cpuCapCaption()
{
    // An absent value becomes 0 and then takes the fallback path. The test is written as !(cap >
    // 0) so that NaN, for which cap > 0 is false, is caught too, and the upper limit keeps
    // int(cap) defined. The fraction is dropped: 12.8 reads as 12%.
    double cap = ResourceSettings::agentCpuCapPercent.stored().value_or(0);
    // A stored value no control writes (not finite, beyond a whole number) reads as the floor.
    if (!(cap > 0) || !std::isfinite(cap) || cap >= double(std::numeric_limits<int>::max()))
        cap = kFallbackCpuCap;
    return QStringLiteral("Queues when GPU is busy; throttles if agent CPU > ") + QString::number(int(cap))
        + QStringLiteral("%.");
}

QString MediaSettingsPage::mediaTestText(const QList<MediaCheckpoint::ReportRow>& rows)
{
    // A passed row named A with detail ok gives "✓ A: ok"; no rows give an empty string, which
    // refreshResult() hides.
    QStringList lines;
    for (const MediaCheckpoint::ReportRow& row : rows)
        lines.append((row.passed ? QStringLiteral("✓") : QStringLiteral("○")) + QLatin1Char(' ') + row.name
                     + QStringLiteral(": ") + row.detail);
    return lines.join(QLatin1Char('\n'));
}

double MediaSettingsPage::forceGPUOpacity() const
{
    return static_cast<QGraphicsOpacityEffect*>(m_forceGPU->graphicsEffect())->opacity();
}

double MediaSettingsPage::idleStepperOpacity() const
{
    return static_cast<QGraphicsOpacityEffect*>(m_idleRow->graphicsEffect())->opacity();
}

QLineEdit* MediaSettingsPage::field(const QString& objectName) const
{
    // Searches the descendants by object name and returns null when no line edit has it; the names
    // are those set in the add methods.
    return findChild<QLineEdit*>(objectName);
}

void MediaSettingsPage::refreshGpu()
{
    namespace GPU = GPUComputePolicy::Settings;
    m_cpuCap->setText(cpuCapCaption());
    m_preferGPU->setChecked(GPU::preferGPU.value());
    m_forceGPU->setChecked(GPUComputePolicy::forceGPU());
    m_quietWhenIdle->setChecked(GPU::gpuQuietWhenIdle.value());
    // Dimmed switches keep their stored values; they only cannot be changed.
    setDimmed(m_forceGPU, !GPU::preferGPU.value());
    setDimmed(m_idleRow, !GPU::gpuQuietWhenIdle.value());
    m_policyStatus->setText(GPUComputePolicy::statusLine());
    m_throttleStatus->setText(ResourceThrottleMonitor::shared().statusLine());
    m_idleStatus->setText(GPUIdleCoordinator::shared().displayStatus());
}

void MediaSettingsPage::refreshResult()
{
    m_result->setText(m_connectionTest.text());
    m_result->setVisible(!m_connectionTest.text().isEmpty());
}

QCoro::Task<> MediaSettingsPage::runMediaTest()
{
    // The window's connection line outlives the page, so a test ends there even when the
    // page was left meanwhile.
    SettingsConnectionTest& line = m_connectionTest;
    auto test = [] { return MediaCheckpoint::testAll(); };
    // Control goes back to the click handler here, and the coroutine resumes once the blocking
    // work is done. From then on only the local reference and a static function are used, not
    // `this`.
    const QList<MediaCheckpoint::ReportRow> rows = co_await runBlocking(&line, std::move(test));
    // textChanged carries the text back to refreshResult() if a page is still connected.
    line.setText(mediaTestText(rows));
}
