/*
 * Draws the "+" button and runs its two menus, which are filled on first use. The setters store
 * the host's state and call refresh(), which copies it into the ticks and model rows, or does
 * nothing while the menu is unfilled. A user's pick goes through chooseMode() or chooseProfile(),
 * which update the same state first and then emit signals. Picks that change no state go straight
 * to the callbacks in the given actions.
 */
#include "views/chat/ChatAddMenu.h"

#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kAddButtonSize = 28;
constexpr int kAddPlusSize = 15;
constexpr int kAddMenuIconSize = 14;

QIcon addMenuIcon(const QString& symbol)
{
    return StudioIcons::icon(symbol, StudioTheme::primaryText(), kAddMenuIconSize);
}

} // namespace

ChatAddMenu::ChatAddMenu(Actions actions, QWidget* parent)
    : QToolButton(parent)
    , m_actions(std::move(actions))
{
    setFixedSize(kAddButtonSize, kAddButtonSize);
    setIcon(StudioIcons::icon(QStringLiteral("plus"), StudioTheme::muted(), kAddPlusSize));
    setIconSize(QSize(kAddPlusSize, kAddPlusSize));
    setToolTip(QStringLiteral("Add \u2014 Plan, Image, Models\u2026"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    // A press opens the menu at once, with no click action of the button's own.
    setPopupMode(QToolButton::InstantPopup);
    // The menu indicator would crowd the 28-point square.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));

    m_menu = new QMenu(this);
    setMenu(m_menu);
    // Filled just before it first shows, with the state it holds by then.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { (void)addMenu(); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { fileMenu()->popup(mapToGlobal(position)); });
}

QMenu* ChatAddMenu::addMenu()
{
    // The submenu pointer doubles as the "already built" mark: buildMenu() sets it, and refresh()
    // returns early while it is null, so the build must come first. Later calls need no refresh,
    // because each setter has already made one.
    if (!m_modelsMenu) {
        buildMenu();
        refresh();
    }
    return m_menu;
}

QMenu* ChatAddMenu::modelsMenu()
{
    (void)addMenu();
    return m_modelsMenu;
}

QMenu* ChatAddMenu::fileMenu()
{
    if (!m_fileMenu)
        buildFileMenu();
    return m_fileMenu;
}

// Like the other setters, this emits nothing, so a host may call it from its own change handlers
// without getting the change reported back.
void ChatAddMenu::setChatMode(AgentChatMode mode)
{
    m_chatMode = mode;
    refresh();
}

void ChatAddMenu::setUseAllModelsEnabled(bool enabled)
{
    m_useAllModels = enabled;
    refresh();
}

void ChatAddMenu::setProfiles(const QList<ModelProfile>& profiles)
{
    m_profiles = profiles;
    refresh();
}

void ChatAddMenu::setActiveProfileID(const QUuid& id)
{
    m_activeProfileID = id;
    refresh();
}

// The order also pairs modes with actions: buildMenu() appends one action per entry and refresh()
// matches them by index, so the list must be the same on every call.
QList<AgentChatMode> ChatAddMenu::menuModes()
{
    return {AgentChatMode::plan, AgentChatMode::debug, AgentChatMode::multitask, AgentChatMode::ask};
}

QString ChatAddMenu::label(AgentChatMode mode)
{
    switch (mode) {
    case AgentChatMode::plan: return QStringLiteral("Plan");
    case AgentChatMode::debug: return QStringLiteral("Debug");
    case AgentChatMode::multitask: return QStringLiteral("Multitask");
    case AgentChatMode::ask: return QStringLiteral("Ask");
    }
    // Reached only by a mode without a case above; it gets an empty label.
    return {};
}

QString ChatAddMenu::symbolName(AgentChatMode mode)
{
    switch (mode) {
    case AgentChatMode::plan: return QStringLiteral("slider.horizontal.3");
    case AgentChatMode::debug: return QStringLiteral("ant");
    case AgentChatMode::multitask: return QStringLiteral("circle.circle");
    case AgentChatMode::ask: return QStringLiteral("questionmark.bubble");
    }
    return {};
}

QList<ChatAddMenu::ProfileRow> ChatAddMenu::profileRows(const QList<ModelProfile>& profiles, bool useAllModels,
                                                        const QUuid& activeID)
{
    return profileRows(profiles, useAllModels, activeID, ModelProfile::codingTeamPresetIDs(),
                       [](const ModelProfile& profile) { return profile.isExcludedFromCodeTeam(); });
}

QList<ChatAddMenu::ProfileRow> ChatAddMenu::profileRows(const QList<ModelProfile>& profiles, bool useAllModels,
                                                        const QUuid& activeID, const QSet<QUuid>& team,
                                                        const std::function<bool(const ModelProfile&)>& excludedFromTeam)
{
    QList<ProfileRow> rows;
    rows.reserve(profiles.size());
    for (const ModelProfile& profile : profiles) {
        // With the switch on, ticks come from the team and the active ID is ignored: for a team of
        // A and an excluded B outside it, A is ticked, B is disabled with the note, and a C that
        // is neither is enabled but unticked. With it off, only the active profile is ticked, each
        // row is enabled, and the exclusion test is not called.
        const bool excluded = useAllModels && excludedFromTeam(profile);
        rows.append(ProfileRow{
            profile.id,
            profile.name,
            useAllModels ? team.contains(profile.id) : profile.id == activeID,
            !excluded,
            excluded,
        });
    }
    return rows;
}

void ChatAddMenu::buildMenu()
{
    for (const AgentChatMode mode : menuModes()) {
        QAction* action = m_menu->addAction(addMenuIcon(symbolName(mode)), label(mode));
        // A checkable action flips its own tick when clicked. chooseMode() ends in a refresh that
        // sets the ticks from the state, so picking the current mode again leaves it ticked.
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, mode] { chooseMode(mode); });
        m_modeActions.append(action);
    }
    m_menu->addSeparator();

    m_menu->addAction(addMenuIcon(QStringLiteral("photo")), QStringLiteral("Image"), this, [this] {
        if (m_actions.onAddImages)
            m_actions.onAddImages();
    });

    m_modelsMenu = m_menu->addMenu(addMenuIcon(QStringLiteral("cube")), QStringLiteral("Models"));

    // Each action below keeps its own copy of this helper, so it outlives this function; the
    // callback is tested at click time and may be empty.
    const auto openSettings = [this](SettingsSection section) {
        if (m_actions.onOpenSettings)
            m_actions.onOpenSettings(section);
    };
    m_menu->addAction(addMenuIcon(QStringLiteral("book")), QStringLiteral("Skills"), this,
                      [openSettings] { openSettings(SettingsSection::rules); });
    m_menu->addAction(addMenuIcon(QStringLiteral("link")), QStringLiteral("MCP Servers"), this,
                      [openSettings] { openSettings(SettingsSection::tools); });

    // Decided once, when the menu is built: an entry without a callback is left out, and with
    // neither there is no trailing separator.
    if (m_actions.onClearChat || m_actions.onClearAllChats) {
        m_menu->addSeparator();
        if (m_actions.onClearChat)
            m_menu->addAction(addMenuIcon(QStringLiteral("trash")), QStringLiteral("Clear Chat"), this, m_actions.onClearChat);
        if (m_actions.onClearAllChats) {
            // The destructive role: drawn in the platform's red.
            m_menu->addAction(StudioIcons::icon(QStringLiteral("trash.fill"), QColor(255, 69, 58), kAddMenuIconSize),
                              QStringLiteral("Clear All Chats"), this, m_actions.onClearAllChats);
        }
    }
}

void ChatAddMenu::buildFileMenu()
{
    m_fileMenu = new QMenu(this);
    m_fileMenu->addAction(QStringLiteral("File or folder\u2026"), this, [this] {
        if (m_actions.onAddFiles)
            m_actions.onAddFiles();
    });
}

void ChatAddMenu::refresh()
{
    // A menu not made yet is made from the state as it is when it opens.
    if (!m_modelsMenu)
        return;
    const QList<AgentChatMode> modes = menuModes();
    // Relies on the actions standing in menuModes() order; setting each tick, not just the new
    // one, clears the old mode.
    for (qsizetype i = 0; i < modes.size(); ++i)
        m_modeActions[i]->setChecked(modes[i] == m_chatMode);

    const QList<ProfileRow> rows = profileRows(m_profiles, m_useAllModels, m_activeProfileID);
    QList<QAction*> actions = m_modelsMenu->actions();
    // Rows are reused while their number holds: going from three profiles to three others only
    // rewrites them below, while going from three to four removes three actions and makes four.
    if (actions.size() != rows.size()) {
        // An action may be the one whose click led here: it goes after this event.
        for (QAction* action : actions) {
            m_modelsMenu->removeAction(action);
            action->deleteLater();
        }
        actions.clear();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QAction* action = m_modelsMenu->addAction(QString());
            action->setCheckable(true);
            // The ID is read from the action at click time, not captured, because a reused row may
            // since have been given another profile.
            connect(action, &QAction::triggered, this, [this, action] { chooseProfile(action->data().toUuid()); });
            actions.append(action);
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ProfileRow& row = rows[i];
        QAction* action = actions[i];
        // The note sits where a shortcut would: right-aligned and dimmed with the row.
        action->setText(row.excludedNote ? row.name + QStringLiteral("\texcluded from code team") : row.name);
        action->setData(row.id);
        // This also undoes the tick an action flips on itself when clicked, so picking the active
        // profile again keeps it ticked.
        action->setChecked(row.selected);
        action->setEnabled(row.enabled);
    }
}

void ChatAddMenu::chooseMode(AgentChatMode mode)
{
    // The state changes before the signal, so a slot that reads chatMode() sees the new mode. The
    // signal is sent even when the mode was already the current one.
    setChatMode(mode);
    Q_EMIT chatModeChosen(mode);
}

void ChatAddMenu::chooseProfile(const QUuid& id)
{
    // The switch is cleared without a refresh of its own, as setActiveProfileID() redraws the rows
    // for both changes. Picking B while the switch is on emits the switch change first, with the
    // old active ID still in place, and then the choice of B.
    if (m_useAllModels) {
        m_useAllModels = false;
        Q_EMIT useAllModelsEnabledChosen(false);
    }
    setActiveProfileID(id);
    Q_EMIT activeProfileChosen(id);
}

void ChatAddMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, StudioTheme::withOpacity(StudioTheme::bg(), 0.5));
    // Integer division gives (28 - 15) / 2 = 6, so the icon has 6 points free at the left and top
    // and 7 at the right and bottom. The base class's painting is not called, so the background
    // and icon here are all that is drawn.
    const QRect square((width() - kAddPlusSize) / 2, (height() - kAddPlusSize) / 2, kAddPlusSize, kAddPlusSize);
    icon().paint(&painter, square);
}
