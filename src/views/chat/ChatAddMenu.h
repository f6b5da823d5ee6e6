#pragma once

#include "models/AgentChatMode.h"
#include "models/ModelProfile.h"
#include "views/settings/SettingsSection.h"

#include <QList>
#include <QToolButton>
#include <QUuid>
#include <functional>

class QMenu;

// The composer's "+" button. Its menu switches the chat mode, adds images, picks the
// active model, opens the settings at the skills or MCP section, and clears the open or
// all chats; its context menu offers "File or folder…". The menu shows the state its
// host gives it (the chat mode, the use-all-models switch, the profiles and the active
// one) and, when the user picks something, updates that state and reports the change
// through its signals, so the host writes it to the preferences and the model registry.
class ChatAddMenu : public QToolButton {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onAddImages;
        std::function<void()> onAddFiles;
        // The settings section to open.
        std::function<void(SettingsSection section)> onOpenSettings;
        std::function<void()> onClearChat;     // optional
        std::function<void()> onClearAllChats; // optional
    };

    // One row of the "Models" submenu.
    struct ProfileRow {
        QUuid id;
        QString name;
        bool selected = false;
        bool enabled = true;
        bool excludedNote = false; // shows "excluded from code team"
        bool operator==(const ProfileRow&) const = default;
    };

    explicit ChatAddMenu(Actions actions, QWidget* parent = nullptr);

    void setChatMode(AgentChatMode mode);
    AgentChatMode chatMode() const { return m_chatMode; }
    void setUseAllModelsEnabled(bool enabled);
    bool useAllModelsEnabled() const { return m_useAllModels; }
    void setProfiles(const QList<ModelProfile>& profiles);
    void setActiveProfileID(const QUuid& id);
    QUuid activeProfileID() const { return m_activeProfileID; }

    // The modes in menu order (not declaration order): plan, debug, multitask, ask.
    static QList<AgentChatMode> menuModes();
    static QString label(AgentChatMode mode);
    static QString symbolName(AgentChatMode mode);
    static QList<ProfileRow> profileRows(const QList<ModelProfile>& profiles, bool useAllModels, const QUuid& activeID);
    // The same with the coding team and its exclusions given.
    static QList<ProfileRow> profileRows(const QList<ModelProfile>& profiles, bool useAllModels, const QUuid& activeID,
                                         const QSet<QUuid>& team,
                                         const std::function<bool(const ModelProfile&)>& excludedFromTeam);

    // The menu as it stands (it follows every change of the state). The menus are made
    // the first time they open or are asked for: the button is on screen from the
    // start, its menus rarely are.
    QMenu* addMenu();
    QMenu* modelsMenu();
    // The secondary-click menu.
    QMenu* fileMenu();

Q_SIGNALS:
    void chatModeChosen(AgentChatMode mode);
    // Picking a model while every model of the team is in use turns the switch off.
    void useAllModelsEnabledChosen(bool enabled);
    void activeProfileChosen(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildMenu();
    void buildFileMenu();
    // Shows the state: the ticks, and the rows of the "Models" submenu.
    void refresh();
    void chooseMode(AgentChatMode mode);
    void chooseProfile(const QUuid& id);

    Actions m_actions;
    // Empty until it first opens; the button needs it to pop up at all.
    QMenu* m_menu = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_modelsMenu = nullptr;
    QList<QAction*> m_modeActions;
    AgentChatMode m_chatMode = AgentChatMode::multitask;
    bool m_useAllModels = false;
    QList<ModelProfile> m_profiles;
    QUuid m_activeProfileID;
};
