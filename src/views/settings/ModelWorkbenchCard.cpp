/*
 * Shows a prompt editor, a Run button and an output area on top of the shared ModelsPageState.
 * Edits and clicks go into the state, and its workbenchChanged signal leads back to refresh(),
 * which sets the button and the output from it. The card keeps no run state of its own, so one
 * built during a run shows that run at once.
 */
#include "views/settings/ModelWorkbenchCard.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/settings/ModelsPageState.h"
#include "views/settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kWorkbenchCardSpacing = 8;
constexpr int kPromptMinHeight = 60;
constexpr int kPromptMaxHeight = 120;
constexpr int kOutputMaxHeight = 200;

} // namespace

ModelWorkbenchCard::ModelWorkbenchCard(ModelsPageState& state, ModelRegistry& registry, QWidget* parent)
    : SettingsCard(kWorkbenchCardSpacing, parent)
    , m_state(state)
    , m_registry(registry)
{
    setObjectName(QStringLiteral("ModelWorkbenchCard"));
    QVBoxLayout* column = this->column();
    column->addWidget(SettingsText::headline(QStringLiteral("Workbench"), this));
    column->addWidget(SettingsText::caption(
        QStringLiteral("Try a prompt against the active model — quick playground, no project changes."), this));

    m_prompt = new QPlainTextEdit(this);
    m_prompt->setObjectName(QStringLiteral("WorkbenchPrompt"));
    m_prompt->setFont(StudioFonts::monospaced(13));
    m_prompt->setMinimumHeight(kPromptMinHeight);
    m_prompt->setMaximumHeight(kPromptMaxHeight);
    // Tab leaves the editor instead of typing a tab character.
    m_prompt->setTabChangesFocus(true);
    m_prompt->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; background: transparent; color: %2; }")
            .arg(StudioTheme::withOpacity(StudioTheme::primaryText(), 0.15).name(QColor::HexArgb),
                 StudioTheme::primaryText().name(QColor::HexArgb)));
    // Restored before textChanged is connected, so the stored prompt is not written back to the
    // state.
    m_prompt->setPlainText(m_state.workbenchPrompt());
    column->addWidget(m_prompt);
    // The prompt flows only from editor to state here. refresh() leaves the editor alone, since
    // setting its text on each change would reset the cursor and the undo history.
    connect(m_prompt, &QPlainTextEdit::textChanged, this,
            [this] { m_state.setWorkbenchPrompt(m_prompt->toPlainText()); });

    auto* row = new QHBoxLayout;
    m_run = new QPushButton(this);
    m_run->setObjectName(QStringLiteral("WorkbenchRunButton"));
    connect(m_run, &QPushButton::clicked, this, [this] { m_state.startWorkbench(m_registry); });
    row->addWidget(m_run);
    row->addStretch(1);
    column->addLayout(row);

    m_outputArea = new QScrollArea(this);
    m_outputArea->setObjectName(QStringLiteral("WorkbenchOutputArea"));
    // The panel follows the area's size, and an output taller than kOutputMaxHeight scrolls.
    m_outputArea->setWidgetResizable(true);
    m_outputArea->setFrameShape(QFrame::NoFrame);
    m_outputArea->setMaximumHeight(kOutputMaxHeight);
    auto* panel = new TintedPanel(0.05, 6, m_outputArea);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    m_output = SettingsText::monospacedCaption(QString(), panel);
    m_output->setObjectName(QStringLiteral("WorkbenchOutput"));
    m_output->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    panelLayout->addWidget(m_output);
    m_outputArea->setWidget(panel);
    m_outputArea->viewport()->setAutoFillBackground(false);
    column->addWidget(m_outputArea);

    connect(&m_state, &ModelsPageState::workbenchChanged, this, &ModelWorkbenchCard::refresh);
    // The signal reports only later changes, so the first display is set by hand.
    refresh();
}

// An empty prompt never enters the loop and gives false, as does " \t"; "\n" gives true.
bool ModelWorkbenchCard::canRun(const QString& prompt)
{
    for (const QChar c : prompt) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

void ModelWorkbenchCard::refresh()
{
    // The earlier output stays visible during a run, because only an empty output hides the area.
    const bool busy = m_state.workbenchBusy();
    m_run->setText(busy ? QStringLiteral("Running…") : QStringLiteral("Run"));
    m_run->setEnabled(!busy && canRun(m_state.workbenchPrompt()));
    m_output->setText(m_state.workbenchOutput());
    m_outputArea->setVisible(!m_state.workbenchOutput().isEmpty());
}
