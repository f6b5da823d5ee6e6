#pragma once

// Lets the crash resume router, which sits below the chat history, read the newest
// stored chat. Start-up calls it once; tests that resume from the history call it too.
void installCrashResumeChatReader();
