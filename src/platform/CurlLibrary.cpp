/*
 * Fills a table of libcurl function pointers on first use and runs curl's global setup before
 * handing the table out. Both public functions read one shared result, so whichever is called
 * first does the loading. That result, success or failure, then stays for the life of the process.
 */
#include "platform/CurlLibrary.h"

#include "platform/LazyLibrary.h"

namespace {

struct Loaded {
    CurlLibrary api{};
    // Set only after every lookup and the global setup succeeded; while false, the table may be
    // partly filled.
    bool ok = false;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    // Never unloaded: idle handles outlive any one request.
    static LazyLibrary library(QStringLiteral("curl"), 4);
    CurlLibrary& a = loaded.api;
    // After the first failed step, && skips the remaining lookups, so the error is read with no
    // further attempt in between.
    bool all = library.open();
    all = all && library.resolve("curl_global_init", a.global_init);
    all = all && library.resolve("curl_easy_init", a.easy_init);
    all = all && library.resolve("curl_easy_setopt", a.easy_setopt);
    all = all && library.resolve("curl_easy_getinfo", a.easy_getinfo);
    all = all && library.resolve("curl_easy_reset", a.easy_reset);
    all = all && library.resolve("curl_easy_cleanup", a.easy_cleanup);
    all = all && library.resolve("curl_easy_strerror", a.easy_strerror);
    all = all && library.resolve("curl_multi_init", a.multi_init);
    all = all && library.resolve("curl_multi_add_handle", a.multi_add_handle);
    all = all && library.resolve("curl_multi_remove_handle", a.multi_remove_handle);
    all = all && library.resolve("curl_multi_perform", a.multi_perform);
    all = all && library.resolve("curl_multi_poll", a.multi_poll);
    all = all && library.resolve("curl_multi_wakeup", a.multi_wakeup);
    all = all && library.resolve("curl_multi_info_read", a.multi_info_read);
    all = all && library.resolve("curl_multi_strerror", a.multi_strerror);
    all = all && library.resolve("curl_multi_cleanup", a.multi_cleanup);
    all = all && library.resolve("curl_slist_append", a.slist_append);
    all = all && library.resolve("curl_slist_free_all", a.slist_free_all);
    if (!all) {
        loaded.error = library.error();
        return loaded;
    }
    // Runs inside the static's one-time initialisation, so no caller can obtain the table before
    // curl's global state exists.
    if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.error = QStringLiteral("could not start libcurl");
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

// Opened once, by whichever thread sends the first request.
const Loaded& curlLoaded()
{
    // A failed load is kept too: later calls get the same error and do not retry.
    static const Loaded once = load();
    return once;
}

} // namespace

const CurlLibrary* CurlLibrary::get()
{
    return curlLoaded().ok ? &curlLoaded().api : nullptr;
}

QString CurlLibrary::loadError()
{
    // Triggers the load itself if nothing has yet; empty after a successful one.
    return curlLoaded().error;
}
