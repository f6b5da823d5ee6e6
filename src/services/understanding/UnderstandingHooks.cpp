#include "services/understanding/UnderstandingHooks.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace UnderstandingHooks {

namespace {
bool ask(const TextTest& test, const QString& text) { return test && test(text); }
} // namespace

Tests& tests()
{
    static Tests installed;
    return installed;
}

Lookups& lookups()
{
    static Lookups installed;
    return installed;
}

SSHHostDefaults sshHostDefaults(const QString& host)
{
    return lookups().sshHostDefaults ? lookups().sshHostDefaults(host) : SSHHostDefaults{};
}

QList<ChatFolder> chatProjectGroups()
{
    return lookups().chatProjectGroups ? lookups().chatProjectGroups() : QList<ChatFolder>();
}

QList<ChatFolder> chatRepositoryGroups()
{
    return lookups().chatRepositoryGroups ? lookups().chatRepositoryGroups() : QList<ChatFolder>();
}

QString normalizedChatProject(const QString& path)
{
    if (lookups().normalizedChatProject)
        return lookups().normalizedChatProject(path);
    return path.isEmpty() ? QString() : WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
}

bool learnedConversationOnly(const QString& prompt) { return ask(tests().learnedConversationOnly, prompt); }

} // namespace UnderstandingHooks
