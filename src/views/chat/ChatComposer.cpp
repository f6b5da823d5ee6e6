/*
 * Assembles the message composer: an input box with attachment tiles above the text, and a toolbar
 * for adding, dictating, picking a model, stopping and sending. User input goes out to the
 * controller, the engine and the preferences, and their change signals lead back to the refresh
 * methods, which read the current state afresh. The constructor builds the widgets, connects the
 * signals and then runs the refreshes once. The text field's height is computed here and depends
 * on its text, its width and whether attachments are pending.
 */
#include "views/chat/ChatComposer.h"

#include "platform/UserDefaults.h"
#include "services/chat/ChatAttachmentContext.h"
#include "services/chat/ChatSessionStore.h"
#include "services/dictation/SpeechRecognitionService.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "services/engine/sessions/ChatSessionCommands.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatAddMenu.h"
#include "views/chat/ChatEngineGateway.h"
#include "views/chat/ChatMultilineInput.h"
#include "views/chat/ChatPanelController.h"
#include "views/chat/ChatRoundedCard.h"
#include "views/chat/ChatStopIcon.h"
#include "views/chat/ComposerAttachmentTiles.h"
#include "views/chat/ComposerDictation.h"
#include "views/chat/ComposerInputBox.h"
#include "views/chat/ComposerSymbolButton.h"
#include "views/chat/ModelPickerMenu.h"
#include "views/common/PlainButton.h"
#include "views/settings/DuziveSettingsOpener.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kComposerSideSpace = 12;
constexpr int kComposerCardInset = 10;
constexpr qreal kComposerCardRadius = 12;
constexpr int kComposerTextSide = 12;
constexpr int kComposerTextGap = 12;
// Used above and below the text while tiles are shown, in place of the wider gap.
constexpr int kComposerTextGapWithAttachments = 8;
constexpr int kComposerMicSide = 28;
constexpr int kComposerMicSymbol = 16;
constexpr int kComposerSendSide = 28;
constexpr int kComposerSendSymbol = 26;

} // namespace

// A null speech service is replaced by one made here, so m_speech is set before anything uses it.
// The other collaborators come in as references and must outlive the composer.
ChatComposer::ChatComposer(const LiveState& live, RunCommands& runs, ChatSessionCommands& sessions,
                           ChatPanelActions& chatPanel, ModelRegistry& registry, StudioPreferences& prefs,
                           ChatPanelController& controller,
                           std::unique_ptr<SpeechRecognitionService> speech, QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_runs(runs)
    , m_sessions(sessions)
    , m_chatPanel(chatPanel)
    , m_registry(registry)
    , m_prefs(prefs)
    , m_controller(controller)
    , m_speech(speech ? std::move(speech) : std::make_unique<SpeechRecognitionService>())
{
    // The dictation helper must exist before buildToolbar(), which connects the microphone button
    // to it. Its status lines are passed to the chat panel through the callback.
    m_dictation = new ComposerDictation(*m_speech, m_controller,
                                        [this](const QString& line) { m_chatPanel.showComposerStatus(line); }, this);

    // As tall as its content: the deck above it takes the rest of the column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(kComposerSideSpace, 0, kComposerSideSpace, 0);
    // The panel colour inside a 1-point border, rounded and clipping its content.
    auto* card = new ChatRoundedCard(kComposerCardRadius, StudioTheme::panel(), StudioTheme::border(), this);
    outer->addWidget(card);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(kComposerCardInset, kComposerCardInset, kComposerCardInset, kComposerCardInset);
    stack->setSpacing(0);
    // Both halves must be built before the refreshes at the end of the constructor, since those
    // touch widgets from the input box and the toolbar alike.
    stack->addWidget(buildInputBox());
    stack->addWidget(buildToolbar());

    // This is the returning half of a two-way binding; buildInputBox() sends edits the other way.
    // The exchange ends only if setInput() or setText() stays silent when the text is unchanged,
    // so keep that in mind when changing either.
    connect(&m_controller, &ChatPanelController::inputChanged, this, [this](const QString& text) {
        m_input->setText(text);
        refreshSendButton();
    });
    connect(&m_controller, &ChatPanelController::editingMessageIDChanged, this, &ChatComposer::refreshPlaceholder);
    connect(&m_live, &LiveState::isRunningChanged, this, &ChatComposer::refreshRunning);
    connect(&m_live, &LiveState::pendingAttachmentsChanged, this, &ChatComposer::refreshAttachments);
    connect(m_speech.get(), &SpeechRecognitionService::isListeningChanged, this, &ChatComposer::refreshMic);

    // Signals report later changes only, so the text and state that already exist are read once
    // here. refreshAttachments() also settles the input height and the send button, and
    // refreshRunning() the placeholder.
    m_input->setText(m_controller.input());
    refreshAttachments();
    refreshRunning();
    refreshMic();
}

// Defined here, where the speech service is a complete type, as the owning unique_ptr needs in
// order to delete it.
ChatComposer::~ChatComposer() = default;

QWidget* ChatComposer::buildInputBox()
{
    m_inputBox = new ComposerInputBox(this);
    auto* box = new QVBoxLayout(m_inputBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    m_attachmentRow = new QWidget(m_inputBox);
    auto* rowMargins = new QVBoxLayout(m_attachmentRow);
    rowMargins->setContentsMargins(12, 10, 12, 4);
    m_attachmentScroll = new QScrollArea(m_attachmentRow);
    m_attachmentScroll->setFrameShape(QFrame::NoFrame);
    m_attachmentScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_attachmentScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the size of the tiles alone, which is why refreshAttachments() has to
    // call adjustSize() after each change.
    m_attachmentScroll->setWidgetResizable(false);
    m_attachmentScroll->viewport()->setAutoFillBackground(false);
    m_attachmentScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent because setWidget() below takes ownership.
    m_attachmentTiles = new ComposerAttachmentTiles;
    m_attachmentTiles->setAutoFillBackground(false);
    m_attachmentScroll->setWidget(m_attachmentTiles);
    rowMargins->addWidget(m_attachmentScroll);
    box->addWidget(m_attachmentRow);
    // Removal is only requested here; this composer updates its row when the live state reports
    // the changed attachments.
    connect(m_attachmentTiles, &ComposerAttachmentTiles::removeRequested, &m_controller,
            &ChatPanelController::removePendingAttachment);

    // This wrapper exists for its margins: refreshAttachments() sets them, and changes them as
    // tiles come and go, without touching the text field.
    auto* textWrap = new QWidget(m_inputBox);
    m_textMargins = new QVBoxLayout(textWrap);
    m_textMargins->setSpacing(0);
    m_input = new ChatMultilineInput(textWrap);
    m_textMargins->addWidget(m_input);
    box->addWidget(textWrap);
    // The text field's viewport is a widget of its own and receives the drags over the text, so
    // the box has to watch it to notice them.
    m_inputBox->watchDrags(m_input->viewport());

    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        // The controller hears of the new text first, then the field is fitted to it.
        m_controller.setInput(m_input->text());
        fitInputHeight();
    });
    // Rewrapping can change the number of lines without any edit, so the height follows the
    // layout's size as well as the text.
    connect(m_input->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ChatComposer::fitInputHeight);
    connect(m_input, &ChatMultilineInput::submitRequested, &m_controller, &ChatPanelController::submitSoon);
    connect(m_input, &ChatMultilineInput::filesDropped, &m_controller, &ChatPanelController::ingestDroppedURLs);
    connect(m_input, &ChatMultilineInput::pathsExtracted, this,
            [this](const QString& cleanText, const QList<QUrl>& urls) {
                // Typed paths attach; only dropped, pasted or picked folders open as projects.
                m_controller.setInput(cleanText);
                m_controller.engine().addAttachments(urls);
            });
    connect(m_inputBox, &ComposerInputBox::filesDropped, &m_controller, &ChatPanelController::ingestDroppedURLs);
    return m_inputBox;
}

QWidget* ChatComposer::buildToolbar()
{
    // Controls for composing stand at the leading side, stop and send at the trailing side, with a
    // stretch between them.
    auto* toolbar = new QWidget(this);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(4, 8, 4, 0);
    row->setSpacing(10);

    // Must run before the next line, since it creates m_addMenu. The layout then moves the menu
    // from the composer to the toolbar as its parent.
    wireAddMenu();
    row->addWidget(m_addMenu, 0, Qt::AlignVCenter);

    m_mic = new ComposerSymbolButton(kComposerMicSide, kComposerMicSymbol, toolbar);
    connect(m_mic, &QAbstractButton::clicked, m_dictation, &ComposerDictation::toggleSpeechInput);
    row->addWidget(m_mic, 0, Qt::AlignVCenter);

    m_modelPicker = new ModelPickerMenu(m_registry, ModelAvailabilityCache::shared(), m_prefs,
                                        UserDefaults::standard(), toolbar);
    connect(m_modelPicker, &ModelPickerMenu::settingsRequested, this, [] { DuziveSettingsOpener::showWindow(); });
    row->addWidget(m_modelPicker, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_stop = new PlainButton(toolbar);
    m_stop->setToolTip(tr("Stop all agent tasks immediately"));
    m_stop->setCursor(Qt::PointingHandCursor);
    auto* stopLayout = new QHBoxLayout(m_stop);
    stopLayout->setContentsMargins(0, 0, 0, 0);
    auto* stopMark = new QLabel(m_stop);
    stopMark->setPixmap(ChatStopIcon::pixmap(ChatStopIcon::chatInput));
    stopLayout->addWidget(stopMark);
    // Stops through the run commands rather than the controller; the button disappears once the
    // live state reports that nothing runs.
    connect(m_stop, &PlainButton::clicked, this, [this] { m_runs.stop(); });
    row->addWidget(m_stop, 0, Qt::AlignVCenter);

    m_send = new ComposerSymbolButton(kComposerSendSide, kComposerSendSymbol, toolbar);
    connect(m_send, &QAbstractButton::clicked, &m_controller, &ChatPanelController::submit);
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    return toolbar;
}

// Creates the add menu and ties it to the preferences and the model registry in both directions.
// The menu is handed values and callbacks, and the composer carries its choices to their owners.
void ChatComposer::wireAddMenu()
{
    ChatAddMenu::Actions actions;
    // What the pickers choose comes in like a drop: a cancelled panel hands back nothing.
    const auto ingest = [this](const QList<QUrl>& urls) { m_controller.ingestDroppedURLs(urls); };
    // The ingest callback is copied into the closure because the menu calls it long after this
    // function has returned.
    actions.onAddImages = [this, ingest] { ChatAttachmentContext::pickImages(this, ingest); };
    actions.onAddFiles = [this, ingest] { ChatAttachmentContext::pickFiles(this, ingest); };
    actions.onOpenSettings = [](SettingsSection section) { DuziveSettingsOpener::open(section); };
    actions.onClearChat = [this] { clearChat(); };
    actions.onClearAllChats = [this] { m_sessions.clearAllChats(); };
    m_addMenu = new ChatAddMenu(std::move(actions), this);

    // The menu shows the preferences and the registry, and writes back what is picked.
    const auto showState = [this] {
        m_addMenu->setChatMode(m_prefs.agentChatMode());
        m_addMenu->setUseAllModelsEnabled(m_prefs.useAllModelsEnabled());
        m_addMenu->setProfiles(m_registry.profiles());
        m_addMenu->setActiveProfileID(m_registry.activeProfileID());
    };
    showState();
    // The menu is the context object of these connections, so they end with it and showState
    // cannot run on a destroyed menu.
    connect(&m_prefs, &StudioPreferences::agentChatModeChanged, m_addMenu, showState);
    connect(&m_prefs, &StudioPreferences::useAllModelsEnabledChanged, m_addMenu, showState);
    connect(&m_registry, &ModelRegistry::profilesChanged, m_addMenu, showState);
    connect(&m_registry, &ModelRegistry::activeProfileIDChanged, m_addMenu, showState);
    // A pick is written to its owner, whose change signal then brings the stored value back
    // through showState.
    connect(m_addMenu, &ChatAddMenu::chatModeChosen, &m_prefs, &StudioPreferences::setAgentChatMode);
    connect(m_addMenu, &ChatAddMenu::useAllModelsEnabledChosen, &m_prefs, &StudioPreferences::setUseAllModelsEnabled);
    connect(m_addMenu, &ChatAddMenu::activeProfileChosen, &m_registry, &ModelRegistry::setActiveProfileID);
}

void ChatComposer::clearChat()
{
    // The transcript is persisted before clearing, while the messages are still there.
    m_sessions.persistCurrentSession(m_sessions.lastSessionProjectPath());
    m_sessions.clearChat();
    // The id is read after clearChat(), so the empty list is saved under whichever session is
    // current by then; without a session nothing is written.
    if (const std::optional<QUuid> session = m_live.currentSessionID())
        m_sessions.sessionStore().saveMessages({}, *session, std::nullopt, std::nullopt);
}

QString ChatComposer::placeholder() const
{
    // Editing takes precedence over running: a message edited during a run shows the resend hint,
    // not the queue hint.
    if (m_controller.editingMessageID())
        return tr("Edit message \u2014 \u21a9 to resend from here");
    if (m_live.isRunning())
        return tr("Queue next task \u2014 \u21a9 to send");
    return tr("Plan, search, build anything\u2026");
}

bool ChatComposer::isDropTargeted() const
{
    return m_inputBox->isDropTargeted();
}

void ChatComposer::refreshPlaceholder()
{
    m_input->setPlaceholder(placeholder());
}

void ChatComposer::refreshRunning()
{
    // Hiding the button leaves send at the trailing edge, because the toolbar's stretch absorbs
    // the freed width.
    m_stop->setVisible(m_live.isRunning());
    refreshPlaceholder();
}

// Brings everything that depends on pending attachments up to date, in an order that matters:
// tiles first, then their size, then the row's height, and last the text field.
void ChatComposer::refreshAttachments()
{
    const QList<ChatAttachment>& pending = m_live.pendingAttachments();
    m_attachmentTiles->setAttachments(pending);
    m_attachmentTiles->adjustSize();
    // The row is as tall as its tiles need up to the cap; anything beyond it is clipped by the
    // scroll area.
    m_attachmentScroll->setFixedHeight(std::min(kAttachmentRowMaxHeight, m_attachmentTiles->sizeHint().height()));
    m_attachmentRow->setVisible(!pending.isEmpty());
    // With tiles above, the gap drops from 12 to 8 on both sides of the text.
    const int gap = pending.isEmpty() ? kComposerTextGap : kComposerTextGapWithAttachments;
    m_textMargins->setContentsMargins(kComposerTextSide, gap, kComposerTextSide, gap);
    // The smallest allowed height also depends on whether attachments are pending, so it is
    // recomputed even though the text has not changed.
    fitInputHeight();
    refreshSendButton();
}

void ChatComposer::refreshSendButton()
{
    // Asked once, so that the enabled state and the colour cannot disagree.
    const bool canSend = m_controller.canSend();
    m_send->setEnabled(canSend);
    m_send->setSymbol(QStringLiteral("arrow.up.circle.fill"), canSend ? StudioTheme::accent() : StudioTheme::muted());
}

void ChatComposer::refreshMic()
{
    // Symbol, colour, ground and tooltip all follow this one value, which comes from the speech
    // service itself, so the button also reverts when listening ends without a click.
    const bool listening = m_speech->isListening();
    const QColor red = StudioTheme::systemRed();
    m_mic->setSymbol(listening ? QStringLiteral("mic.fill") : QStringLiteral("mic"),
                     listening ? red : StudioTheme::muted());
    m_mic->setGround(listening ? StudioTheme::withOpacity(red, 0.12) : StudioTheme::withOpacity(StudioTheme::bg(), 0.5),
                     6);
    m_mic->setToolTip(listening ? tr("Stop dictation") : tr("Dictate into chat (on-device speech)"));
}

// Sizes the text field to its content within fixed bounds. It is called for edits, layout changes,
// attachment changes and resizes, and gives the same result when nothing has changed.
void ChatComposer::fitInputHeight()
{
    const int minimum = m_live.pendingAttachments().isEmpty() ? kTextMinHeight : kTextMinHeightWithAttachments;
    // The plain-text layout measures the document in lines.
    const qreal lines = m_input->document()->documentLayout()->documentSize().height();
    const QMargins frame = m_input->contentsMargins();
    // Lines become points here, with the frame and the document's margin at top and bottom added.
    // Three lines at a spacing of 16, no frame and a margin of 4 give 48 + 0 + 8 = 56.
    const int content = qCeil(lines * m_input->fontMetrics().lineSpacing()) + frame.top() + frame.bottom()
        + 2 * qCeil(m_input->document()->documentMargin());
    // std::clamp() requires the minimum not to exceed the maximum, so both minimum constants must
    // stay at or below kTextMaxHeight. Text taller than that scrolls inside the field.
    m_input->setFixedHeight(std::clamp(content, minimum, kTextMaxHeight));
}

// Fitting the field can change the composer's own height and bring another resize. That ends by
// itself, because the same width and text give the same height, and setting an equal fixed height
// changes nothing.
void ChatComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width rewraps the text.
    fitInputHeight();
}
