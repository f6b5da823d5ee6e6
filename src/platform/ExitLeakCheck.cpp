#include "platform/ExitLeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define DUZIVE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUZIVE_LEAK_CHECK 1
#endif
#endif

#ifdef DUZIVE_LEAK_CHECK
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sanitizer/lsan_interface.h>
#include <thread>
#include <unistd.h>

namespace {

// The state letter of a thread from its stat line, or 0 when the thread is gone. The
// state follows the last ')', since the thread's name may hold spaces and parentheses.
char threadState(const char* tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", tid);
    FILE* file = std::fopen(path, "re");
    if (!file)
        return 0;
    char line[512];
    const size_t length = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[length] = '\0';
    const char* close = std::strrchr(line, ')');
    return close && close[1] == ' ' ? close[2] : 0;
}

// Whether every thread but the caller sleeps (parked on a wait) or has ended already: none
// is running, or stuck in the kernel, half way through its exit.
bool othersAsleep()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return true;
    const long self = long(gettid());
    bool asleep = true;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.' || std::strtol(entry->d_name, nullptr, 10) == self)
            continue;
        const char state = threadState(entry->d_name);
        if (state != 0 && state != 'S' && state != 'Z' && state != 'X') {
            asleep = false;
            break;
        }
    }
    closedir(tasks);
    return asleep;
}

} // namespace
#endif

void ExitLeakCheck::runOnceThreadsSettle()
{
#ifdef DUZIVE_LEAK_CHECK
    // Two quiet looks in a row, so that a thread between two steps of its exit is not
    // taken for a parked one. The wait ends as soon as they are; its bound is generous
    // because on a loaded machine (every test program at once) an ending thread can wait
    // seconds for a processor.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int quiet = 0; quiet < 2 && std::chrono::steady_clock::now() < deadline;) {
        quiet = othersAsleep() ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    __lsan_do_leak_check();
#endif
}
