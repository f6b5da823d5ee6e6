/*
 * Builds the band's rows once and then keeps them in step with the live state, the model registry
 * and the preferences through signals. Each signal leads to a small refresh method that reads the
 * current values again instead of taking them from the signal, so a refresh can run at any time
 * and in any order. Commands go the other way: Stop calls RunCommands, and "New chat" works out a
 * project path and hands it to ChatSessionCommands. The services are held by reference, so they
 * must outlive the header.
 */
#include "views/chat/ChatPanelHeader.h"

#include "services/engine/live/ConnectionLine.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "services/engine/sessions/ChatSessionCommands.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/AnsweringModel.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/ChatStopIcon.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PlainButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the subtitle, status and connection rows, so the three stay the same size.
constexpr qreal kChatHeaderTextPoints = 12.5;

} // namespace

ChatPanelHeader::ChatPanelHeader(const LiveState& live, RunCommands& runs, ChatSessionCommands& sessions,
                                 WorkspaceStore& workspace, ModelRegistry& registry,
                                 QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_runs(runs)
    , m_sessions(sessions)
    , m_workspace(workspace)
    , m_registry(registry)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(14, 12, 14, 12);
    rows->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    m_title = ChatPanelText::label(tr("Agent"), StudioFonts::system(13, QFont::DemiBold), StudioTheme::primaryText(),
                                   this);
    top->addWidget(m_title, 0, Qt::AlignVCenter);
    // The stretch pushes Stop and the menu to the right edge. As the menu is last in the row, it
    // stays in place when Stop is hidden.
    top->addStretch(1);

    m_stop = new PlainButton(this);
    m_stop->setToolTip(tr("Stop all agent work"));
    m_stop->setCursor(Qt::PointingHandCursor);
    auto* stopLayout = new QHBoxLayout(m_stop);
    stopLayout->setContentsMargins(0, 0, 0, 0);
    auto* stopMark = new QLabel(m_stop);
    stopMark->setPixmap(ChatStopIcon::pixmap(ChatStopIcon::header));
    stopLayout->addWidget(stopMark);
    connect(m_stop, &PlainButton::clicked, this, [this] { m_runs.stop(); });
    top->addWidget(m_stop, 0, Qt::AlignVCenter);

    m_menu = new QToolButton(this);
    m_menu->setAutoRaise(true);
    // InstantPopup opens the menu on press, with no separate action on the button itself. Qt would
    // mark such a button with a small arrow, which the style sheet below removes so that just the
    // icon is drawn.
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setIcon(StudioIcons::icon(QStringLiteral("ellipsis.circle"), StudioTheme::muted(), 16));
    m_menu->setIconSize(QSize(16, 16));
    m_menu->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"
                                         "QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(m_menu);
    m_newChat = menu->addAction(tr("New chat"));
    connect(m_newChat, &QAction::triggered, this, &ChatPanelHeader::startNewChat);
    m_menu->setMenu(menu);
    top->addWidget(m_menu, 0, Qt::AlignVCenter);
    rows->addLayout(top);

    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setSpacing(8);
    // The three clamped rows start empty; the refresh calls at the end of the constructor give
    // them their first text.
    m_subtitle = ChatPanelText::clamped(QString(), 1, StudioFonts::system(kChatHeaderTextPoints), StudioTheme::muted(),
                                        this);
    subtitleRow->addWidget(m_subtitle, 1);
    rows->addLayout(subtitleRow);

    m_status = ChatPanelText::clamped(QString(), 2, StudioFonts::system(kChatHeaderTextPoints), StudioTheme::muted(), this);
    rows->addWidget(m_status);
    m_connection = ChatPanelText::clamped(QString(), 1, StudioFonts::system(kChatHeaderTextPoints),
                                          StudioTheme::systemOrange(), this);
    rows->addWidget(m_connection);

    connect(&m_live, &LiveState::isRunningChanged, this, &ChatPanelHeader::refreshRunning);
    connect(&m_live, &LiveState::statusLineChanged, this, &ChatPanelHeader::refreshStatus);
    connect(&m_live, &LiveState::connectionLineChanged, this, &ChatPanelHeader::refreshConnection);
    connect(&m_live, &LiveState::lastAnswerChanged, this, &ChatPanelHeader::refreshSubtitle);
    connect(&m_registry, &ModelRegistry::profilesChanged, this, &ChatPanelHeader::refreshSubtitle);
    connect(&m_registry, &ModelRegistry::activeProfileIDChanged, this, &ChatPanelHeader::refreshSubtitle);
    connect(&m_registry, &ModelRegistry::agentModeChanged, this, &ChatPanelHeader::refreshSubtitle);
    // The routing switches decide which profile the next request goes to.
    StudioPreferences& prefs = StudioPreferences::shared();
    // The list is a braced initializer, so the three signals must share one pointer type. A
    // preference signal with other parameters needs its own connect.
    for (auto signal : {&StudioPreferences::autoModelRouteChanged, &StudioPreferences::superMaxEnabledChanged,
                        &StudioPreferences::useAllModelsEnabledChanged})
        connect(&prefs, signal, this, &ChatPanelHeader::refreshSubtitle);
    AnsweringModel::watch(this, [this] { refreshSubtitle(); });
    // Signals report later changes, so each refresh runs once here to show the state that already
    // exists.
    refreshRunning();
    refreshSubtitle();
    refreshStatus();
    refreshConnection();
}

std::optional<QString> ChatPanelHeader::newChatProjectPath(const std::optional<QString>& chatLock,
                                                           const std::optional<QUrl>& workspaceRoot)
{
    if (chatLock && !chatLock->isEmpty())
        return chatLock;
    if (workspaceRoot) {
        const QString path = workspaceRoot->toLocalFile();
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

QColor ChatPanelHeader::connectionColor(const QString& line)
{
    return ConnectionLine::isAnsweredLine(line) ? StudioTheme::systemGreen() : StudioTheme::systemOrange();
}

// The lock and the open folder are read at the moment of the click, so the new chat follows what
// is current then and not what was current when the menu was built.
void ChatPanelHeader::startNewChat()
{
    m_sessions.startNewChat(newChatProjectPath(m_live.activeChatProjectPath(), m_workspace.rootURL()));
}

void ChatPanelHeader::refreshRunning()
{
    const bool running = m_live.isRunning();
    // When the run ends, the same false value hides Stop and lets the status row take its natural
    // height again.
    m_stop->setVisible(running);
    // A run's status changes at every step, often between one line and two; its
    // height holds until the run ends so the transcript and composer below stay put.
    m_status->setHeightHeld(running);
}

void ChatPanelHeader::refreshSubtitle()
{
    // The model that will answer, not a description of the preset: a preset's name can
    // promise a remote model while a local one answers, and MAX Mode or the automatic
    // route may send the request to a preset rather than the active profile. Once one
    // answered, the model and server that did, and what the next request asks first.
    const StudioPreferences& prefs = StudioPreferences::shared();
    const AnsweringModel::Plan plan
        = AnsweringModel::plan(m_registry, prefs.autoModelRoute(), prefs.useAllModelsEnabled());
    m_subtitle->setText(AnsweringModel::describe(plan, m_live.lastAnswer()));
}

// Unlike the connection row, this one is not hidden when its line is empty.
void ChatPanelHeader::refreshStatus()
{
    m_status->setText(m_live.statusLine());
}

// The colour is worked out from the text, so both are set together on each change. An empty line
// would come out orange, but the row is hidden then and gives up its place in the layout.
void ChatPanelHeader::refreshConnection()
{
    const QString& line = m_live.connectionLine();
    m_connection->setText(line);
    m_connection->setColor(connectionColor(line));
    m_connection->setVisible(!line.isEmpty());
}
