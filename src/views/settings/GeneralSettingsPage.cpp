/*
 * Builds a page with two notification switches, the version line and two destructive clean-up
 * actions. The switches are handed to PreferenceBindings, and this class keeps no pointer to them.
 * Both buttons only open a question; the work starts in the answer callback once the user accepts.
 * Clearing chats is carried out inside that callback, while deleting projects continues as a
 * coroutine that disables its button and shows a progress caption until the registry reports back.
 */
#include "views/settings/GeneralSettingsPage.h"

#include "platform/Dialogs.h"
#include "platform/NotificationHub.h"
#include "services/account/AppBuildInfo.h"
#include "services/chat/ChatNotifications.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/ProjectRegistry.h"
#include "theme/StudioStyle.h"
#include "views/settings/PreferenceBindings.h"
#include "views/settings/SettingsText.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only fills in the request and shows nothing; both clean-up actions share it, so they differ just
// in title, message and accept label.
DialogRequest cleanupQuestion(const QString& title, const QString& message, const QString& accept)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::question;
    request.title = title;
    request.message = message;
    request.acceptLabel = accept;
    request.otherLabel = QStringLiteral("Cancel");
    return request;
}

} // namespace

GeneralSettingsPage::GeneralSettingsPage(StudioPreferences& prefs, ChatSessionStore& chats, ProjectRegistry& projects,
                                         QWidget* parent)
    : QWidget(parent)
    , m_chats(chats)
    , m_projects(projects)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);
    column->addWidget(PreferenceBindings::toggle(QStringLiteral("System Notifications"),
                                                 QStringLiteral("Notify when Agent completes"), prefs,
                                                 &StudioPreferences::systemNotifications,
                                                 &StudioPreferences::setSystemNotifications,
                                                 &StudioPreferences::systemNotificationsChanged, this));
    column->addWidget(PreferenceBindings::toggle(QStringLiteral("Completion Sound"),
                                                 QStringLiteral("Beep when Agent finishes"), prefs,
                                                 &StudioPreferences::completionSound,
                                                 &StudioPreferences::setCompletionSound,
                                                 &StudioPreferences::completionSoundChanged, this));
    column->addWidget(SettingsText::secondary(versionLine(AppBuildInfo::marketingVersion(), AppBuildInfo::buildNumber()),
                                              this));
    column->addWidget(StudioStyle::dividerLine(this));
    column->addWidget(SettingsText::headline(QStringLiteral("Data cleanup (for testing empty state)"), this));

    auto* clearChats = new QPushButton(QStringLiteral("Clear All Chats…"), this);
    connect(clearChats, &QPushButton::clicked, this, &GeneralSettingsPage::confirmClearAllChats);
    column->addWidget(clearChats, 0, Qt::AlignLeft);

    m_deleteAll = new QPushButton(QStringLiteral("Delete All Projects from Disk…"), this);
    connect(m_deleteAll, &QPushButton::clicked, this, &GeneralSettingsPage::confirmDeleteAllProjects);
    column->addWidget(m_deleteAll, 0, Qt::AlignLeft);
    // Starts hidden and is shown only while a deletion runs; deleteAllProjects() makes both
    // changes.
    m_deleting = SettingsText::caption(QStringLiteral("Deleting project folders…"), this);
    m_deleting->hide();
    column->addWidget(m_deleting);
}

QString GeneralSettingsPage::versionLine(const QString& version, const QString& build)
{
    // Each value is replaced on its own: an empty version with build 42 gives "? (build 42)", so
    // the line keeps its shape.
    const auto orUnknown = [](const QString& value) { return value.isEmpty() ? QStringLiteral("?") : value; };
    return QStringLiteral("DUZIVE ") + orUnknown(version) + QStringLiteral(" (build ") + orUnknown(build)
        + QStringLiteral(") — tools on ") + PlatformWords::thisMachine() + QStringLiteral(", AI on your servers.");
}

void GeneralSettingsPage::confirmClearAllChats()
{
    const DialogRequest request = cleanupQuestion(
        QStringLiteral("Clear all chats?"),
        QStringLiteral("Deletes every saved chat session. Projects on disk are not affected."), QStringLiteral("Clear All"));
    Dialogs::ask(request, this, [this](DialogAnswer answer) {
        if (!answer.accepted)
            return;
        ChatSessionStore& store = m_chats;
        // The sessions are cleared before the notification is posted, so receivers react to a
        // store that was already told to empty itself; the index is loaded again last, after both.
        store.clearAllSessions();
        // The agent engine empties its visible chat on this.
        NotificationHub::shared().post(QString::fromLatin1(ChatNotifications::duziveClearAllChats));
        store.loadIndex();
    });
}

void GeneralSettingsPage::confirmDeleteAllProjects()
{
    const DialogRequest request = cleanupQuestion(
        QStringLiteral("Delete all projects?"), QStringLiteral("Permanently deletes every project folder listed in the sidebar."),
        QStringLiteral("Delete All"));
    Dialogs::ask(request, this, [this](DialogAnswer answer) {
        // The button doubles as the busy flag. Its state is tested when the answer arrives, not
        // when the question opens, because a deletion may have begun while a question was pending;
        // a second run is then dropped without a message.
        if (answer.accepted && m_deleteAll->isEnabled())
            (void)deleteAllProjects();
    });
}

QCoro::Task<> GeneralSettingsPage::deleteAllProjects()
{
    // Taken before the suspension, since destroying the widget does not stop this coroutine: after
    // co_await `this` may dangle, and only the QPointer, which turns null with the widget, can
    // tell.
    QPointer<GeneralSettingsPage> self(this);
    m_deleteAll->setEnabled(false);
    m_deleting->show();
    const ToolResult result = co_await m_projects.deleteAllFromDiskInBackground(true);
    // A window closed meanwhile has nobody left to tell.
    if (!self)
        co_return;
    // Runs for success and failure alike, so a failed deletion can be tried again; only a failure
    // raises an alert, with the registry's own text.
    self->m_deleteAll->setEnabled(true);
    self->m_deleting->hide();
    if (!result.ok)
        Dialogs::alert(QStringLiteral("Could not delete all projects"), result.text);
}
