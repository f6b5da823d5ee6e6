#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class ChatSessionStore;
class ProjectRegistry;
class QLabel;
class QPushButton;
class StudioPreferences;

// The General page: notifications, the version line and the two clean-up actions that
// empty the chat history or delete every listed project folder.
class GeneralSettingsPage : public QWidget {
    Q_OBJECT
public:
    GeneralSettingsPage(StudioPreferences& prefs, ChatSessionStore& chats, ProjectRegistry& projects,
                        QWidget* parent = nullptr);

    // "DUZIVE <version> (build <build>) — ...", "?" for a value that is empty.
    static QString versionLine(const QString& version, const QString& build);

    void confirmClearAllChats();
    void confirmDeleteAllProjects();

private:
    QCoro::Task<> deleteAllProjects();

    ChatSessionStore& m_chats;
    ProjectRegistry& m_projects;

    QPushButton* m_deleteAll = nullptr;
    QLabel* m_deleting = nullptr;
};
