/*
 * Lays out five buttons that pick a sidebar panel and three utility buttons, and turns their
 * clicks into calls on the workspace, the chat sessions and the preferences. A click doesn't
 * restyle its button directly. The agent toggle gets its new icon when the preference's signal
 * fires, while the panel highlight waits for the bar's owner to call refreshPanelButtons(), as the
 * bar doesn't listen for panel changes itself. The button list and panelButtons() share their
 * indexes, which the lookups depend on.
 */
#include "views/workspace/DerozuSidebarIconBar.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/sessions/ChatSessionCommands.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelHeader.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

constexpr int kButtonSide = 26;
constexpr int kSymbolSize = 12;

// HexArgb keeps the colour's alpha in the style sheet; the plain name() would drop it.
QString buttonStyle(bool selected)
{
    return QStringLiteral("QToolButton { border: none; border-radius: 6px; background: %1; }")
        .arg(selected ? StudioTheme::panel().name(QColor::HexArgb) : QStringLiteral("transparent"));
}

} // namespace

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid. Adding an entry here adds a button, as the constructor loops over the table.
const QList<DerozuSidebarIconBar::PanelButton>& DerozuSidebarIconBar::panelButtons()
{
    static const QList<PanelButton> buttons{
        {QStringLiteral("folder"), SidebarPanel::chats, QStringLiteral("Repositories")},
        {QStringLiteral("arrow.triangle.branch"), SidebarPanel::changes, QStringLiteral("Source Control")},
        {QStringLiteral("globe"), SidebarPanel::browser, QStringLiteral("Browser")},
        {QStringLiteral("terminal"), SidebarPanel::terminal, QStringLiteral("Terminal")},
        {QStringLiteral("doc.text"), SidebarPanel::files, QStringLiteral("Files")},
    };
    return buttons;
}

QString DerozuSidebarIconBar::agentToggleSymbol(bool agentPanelHidden)
{
    return agentPanelHidden ? QStringLiteral("sidebar.right") : QStringLiteral("sidebar.left");
}

DerozuSidebarIconBar::DerozuSidebarIconBar(WorkspaceStore& workspace, const LiveState& live,
                                           ChatSessionCommands& sessions, StudioPreferences& prefs, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_live(live), m_sessions(sessions), m_prefs(prefs)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const PanelButton& button : panelButtons()) {
        auto* tool = new QToolButton(this);
        tool->setFixedSize(kButtonSide, kButtonSide);
        tool->setIconSize(QSize(kSymbolSize, kSymbolSize));
        tool->setToolTip(button.help);
        tool->setCursor(Qt::PointingHandCursor);
        // A copy for the lambda, so that it carries the enum value and no reference to the table's
        // entry.
        const SidebarPanel panel = button.panel;
        connect(tool, &QToolButton::clicked, this, [this, panel] { m_workspace.selectPanel(panel); });
        row->addWidget(tool);
        // Appended in table order: button i belongs to panelButtons().at(i).
        m_panelButtons.append(tool);
    }
    row->addStretch(1);
    m_newChat = utilityButton(QStringLiteral("New chat"));
    m_newChat->setIcon(StudioIcons::icon(QStringLiteral("plus"), StudioTheme::muted(), kSymbolSize));
    m_expand = utilityButton(QStringLiteral("Expand sidebar"));
    m_expand->setIcon(
        StudioIcons::icon(QStringLiteral("arrow.up.left.and.arrow.down.right"), StudioTheme::muted(), kSymbolSize));
    // It gets no icon here, because refreshToggle() chooses one from the preference at the end of
    // the constructor.
    m_agentToggle = utilityButton(QStringLiteral("Toggle agent panel"));
    for (QToolButton* button : {m_newChat, m_expand, m_agentToggle})
        row->addWidget(button);

    connect(m_newChat, &QToolButton::clicked, this, &DerozuSidebarIconBar::startNewChat);
    connect(m_expand, &QToolButton::clicked, this, &DerozuSidebarIconBar::toggleExpanded);
    connect(m_agentToggle, &QToolButton::clicked, this, &DerozuSidebarIconBar::toggleAgentPanel);
    connect(&m_prefs, &StudioPreferences::agentPanelHiddenChanged, this, &DerozuSidebarIconBar::refreshToggle);
    // m_shownPanel is still empty and so differs from every panel, which makes this first call
    // style all five buttons.
    refreshPanelButtons();
    refreshToggle();
}

// These buttons are never highlighted, so their unselected style is set once and for all.
QToolButton* DerozuSidebarIconBar::utilityButton(const QString& help)
{
    auto* tool = new QToolButton(this);
    tool->setFixedSize(kButtonSide, kButtonSide);
    tool->setIconSize(QSize(kSymbolSize, kSymbolSize));
    tool->setToolTip(help);
    tool->setCursor(Qt::PointingHandCursor);
    tool->setStyleSheet(buttonStyle(false));
    return tool;
}

// Gives null for a panel without a button, such as projects, so callers must check.
QToolButton* DerozuSidebarIconBar::panelButton(SidebarPanel panel) const
{
    for (qsizetype i = 0; i < panelButtons().size(); ++i) {
        if (panelButtons().at(i).panel == panel)
            return m_panelButtons.at(i);
    }
    return nullptr;
}

void DerozuSidebarIconBar::startNewChat()
{
    // The project is worked out from the active chat's path and the open folder. The chats panel
    // is chosen afterwards, so the new chat's list comes into view.
    m_sessions.startNewChat(ChatPanelHeader::newChatProjectPath(m_live.activeChatProjectPath(), m_workspace.rootURL()));
    m_workspace.selectPanel(SidebarPanel::chats);
}

void DerozuSidebarIconBar::toggleExpanded()
{
    // The flag remembers only this button: a dragged width is replaced, never read.
    const bool expanded = !m_prefs.sidebarExpanded();
    // With the flag off and the sidebar dragged to 300, a click stores true and 420; the next one
    // stores false and 260, not 300.
    m_prefs.setSidebarExpanded(expanded);
    m_prefs.setSidebarWidth(widthFor(expanded));
}

void DerozuSidebarIconBar::toggleAgentPanel()
{
    // Only the preference is written; its change signal then runs refreshToggle().
    m_prefs.setAgentPanelHidden(!m_prefs.agentPanelHidden());
}

void DerozuSidebarIconBar::refreshPanelButtons()
{
    if (m_shownPanel == m_workspace.sidebarPanel())
        return;
    // Remembered so that the next call with the same panel returns early.
    m_shownPanel = m_workspace.sidebarPanel();
    for (qsizetype i = 0; i < panelButtons().size(); ++i) {
        const bool selected = m_workspace.sidebarPanel() == panelButtons().at(i).panel;
        QToolButton* tool = m_panelButtons.at(i);
        // A property, not the checked state: a click must never flip it on its own.
        tool->setProperty("selected", selected);
        tool->setStyleSheet(buttonStyle(selected));
        tool->setIcon(StudioIcons::icon(panelButtons().at(i).symbol, selected ? QColor(Qt::white) : StudioTheme::muted(),
                                        kSymbolSize));
    }
}

void DerozuSidebarIconBar::refreshToggle()
{
    m_agentToggle->setIcon(StudioIcons::icon(agentToggleSymbol(m_prefs.agentPanelHidden()), StudioTheme::muted(), kSymbolSize));
}
