#pragma once

#include <security/pam_appl.h>

// PAM, opened when the owner's password is first checked instead of at program start:
// with the audit libraries under it, it would otherwise load before every first frame
// for a check most sessions never make. Opening is thread-safe and happens once.
struct PamLibrary {
    decltype(&::pam_start) start;
    decltype(&::pam_authenticate) authenticate;
    decltype(&::pam_end) end;

    // The library, or null when it could not be opened.
    static const PamLibrary* get();
};
