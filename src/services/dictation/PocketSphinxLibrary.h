#pragma once

#include <pocketsphinx.h>

// pocketsphinx (with sphinxbase and the numeric libraries under it), opened when
// dictation first decodes rather than at program start. The entry points are those the
// recogniser uses; get() is thread-safe and opens the library once.
struct PocketSphinxLibrary {
    decltype(&::cmd_ln_init) cmd_ln_init;
    decltype(&::cmd_ln_free_r) cmd_ln_free_r;
    decltype(&::ps_args) ps_args;
    decltype(&::ps_init) ps_init;
    decltype(&::ps_free) ps_free;
    decltype(&::ps_start_utt) ps_start_utt;
    decltype(&::ps_process_raw) ps_process_raw;
    decltype(&::ps_end_utt) ps_end_utt;
    decltype(&::ps_get_hyp) ps_get_hyp;

    // Null when the library could not be opened.
    static const PocketSphinxLibrary* get();
};
