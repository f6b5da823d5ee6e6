#include "platform/OwnerAuthenticator.h"

#include "platform/Dialogs.h"
#include "platform/PamLibrary.h"
#include "platform/RunBlocking.h"

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace {

std::mutex& installedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<OwnerAuthenticator>& installedAuthenticator()
{
    static std::shared_ptr<OwnerAuthenticator> installed;
    return installed;
}

// Answers PAM's hidden prompts with the password and its visible ones with nothing;
// PAM frees what we hand back.
int ownerConversation(int count, const pam_message** messages, pam_response** responses, void* data)
{
    if (count <= 0 || !messages || !responses)
        return PAM_CONV_ERR;
    auto* replies = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    const auto* password = static_cast<const QByteArray*>(data);
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF) {
            replies[i].resp = strdup(password->constData());
            if (!replies[i].resp) {
                for (int j = 0; j < i; ++j)
                    std::free(replies[j].resp);
                std::free(replies);
                return PAM_BUF_ERR;
            }
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

void wipe(QByteArray& bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

std::shared_ptr<OwnerAuthenticator> OwnerAuthenticator::shared()
{
    std::lock_guard lock(installedMutex());
    if (!installedAuthenticator())
        installedAuthenticator() = std::make_shared<PamOwnerAuthenticator>();
    return installedAuthenticator();
}

void OwnerAuthenticator::install(std::shared_ptr<OwnerAuthenticator> authenticator)
{
    std::lock_guard lock(installedMutex());
    installedAuthenticator() = std::move(authenticator);
}

PamOwnerAuthenticator::PamOwnerAuthenticator()
    : PamOwnerAuthenticator(currentUser(), QStringLiteral("login"))
{
}

PamOwnerAuthenticator::PamOwnerAuthenticator(QString user, QString service)
    : m_user(std::move(user))
    , m_service(std::move(service))
{
}

QCoro::Task<bool> PamOwnerAuthenticator::authenticate(QObject* context)
{
    // The worker waits on the window-modal dialog (shown on the main thread), then checks
    // what was typed; the main thread never waits on either.
    auto askAndCheck = [user = m_user, service = m_service] {
        DialogRequest request;
        request.kind = DialogRequest::Kind::textInput;
        request.title = QStringLiteral("Reveal vault credential");
        request.message = QStringLiteral("Enter the login password of \"%1\" to show this secret.").arg(user);
        request.acceptLabel = QStringLiteral("Reveal");
        request.secret = true;
        DialogAnswer answer = Dialogs::wait(request);
        if (!answer.accepted || answer.items.isEmpty() || user.isEmpty())
            return false;
        const bool owner = checkPassword(service, user, answer.items.first());
        answer.items.first().fill(QChar(0));
        return owner;
    };
    co_return co_await runBlocking(context, std::move(askAndCheck));
}

bool PamOwnerAuthenticator::checkPassword(const QString& service, const QString& user, const QString& password)
{
    if (user.isEmpty() || password.isEmpty())
        return false;
    // Without PAM nobody can be proved the owner.
    const PamLibrary* pam = PamLibrary::get();
    if (!pam)
        return false;
    QByteArray secret = password.toUtf8();
    const pam_conv conversation{ownerConversation, &secret};
    pam_handle_t* handle = nullptr;
    int status = pam->start(service.toUtf8().constData(), user.toUtf8().constData(), &conversation, &handle);
    if (status == PAM_SUCCESS)
        status = pam->authenticate(handle, PAM_SILENT);
    // Only the password is asked: an expired account or one that may not log in still
    // proves who sits at the screen, which is all a reveal needs.
    pam->end(handle, status);
    wipe(secret);
    return status == PAM_SUCCESS;
}

QString PamOwnerAuthenticator::currentUser()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), static_cast<size_t>(buffer.size()), &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}
