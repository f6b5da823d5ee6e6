#include "services/chat/CrashResumeChatReader.h"

#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/jobs/CrashResumeRouter.h"

void installCrashResumeChatReader()
{
    CrashResumeRouter::setNewestStoredChatReader([]() -> std::optional<CrashResumeRouter::StoredChat> {
        const std::optional<ChatSessionRecord> record = ChatSessionStore::shared().globalLatestSessionWithMessages();
        if (!record)
            return std::nullopt;
        CrashResumeRouter::StoredChat chat;
        chat.projectPath = record->projectPath;
        // The file may have gone or shrunk to "[]" since the index was read; a file that
        // no longer decodes counts as a chat without messages.
        if (ChatSessionFiles::hasMessages(record->id))
            chat.messages = ChatSessionCodec::restore(ChatSessionFiles::readMessages(record->id).value_or(QList<StoredChatMessage>()));
        return chat;
    });
}
