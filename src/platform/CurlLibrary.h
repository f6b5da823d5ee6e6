#pragma once

#include <curl/curl.h>

#include <QString>

// libcurl, opened on the first request instead of at program start: it brings some
// twenty libraries of its own (TLS, Kerberos, LDAP, ...) whose loading and relocation
// would otherwise sit between the user starting DUZIVE and its first frame. Opening is
// thread-safe and happens once; the entry points below are those the HTTP client uses.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_strerror) multi_strerror;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;

    // The library with its global state set up, or null when it could not be opened
    // (then loadError() says why).
    static const CurlLibrary* get();
    static QString loadError();
};

// The opened library, for code that runs only after get() returned it (a request that
// holds handles).
inline const CurlLibrary& curl()
{
    return *CurlLibrary::get();
}
