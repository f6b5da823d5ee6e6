#include "services/dictation/PocketSphinxLibrary.h"

#include "platform/LazyLibrary.h"

#include <QDebug>

namespace {

const PocketSphinxLibrary* load()
{
    static PocketSphinxLibrary api{};
    static LazyLibrary library(QStringLiteral("pocketsphinx"), 3);
    bool all = library.open();
    // sphinxbase's entry points are found through pocketsphinx, which depends on it.
    all = all && library.resolve("cmd_ln_init", api.cmd_ln_init);
    all = all && library.resolve("cmd_ln_free_r", api.cmd_ln_free_r);
    all = all && library.resolve("ps_args", api.ps_args);
    all = all && library.resolve("ps_init", api.ps_init);
    all = all && library.resolve("ps_free", api.ps_free);
    all = all && library.resolve("ps_start_utt", api.ps_start_utt);
    all = all && library.resolve("ps_process_raw", api.ps_process_raw);
    all = all && library.resolve("ps_end_utt", api.ps_end_utt);
    all = all && library.resolve("ps_get_hyp", api.ps_get_hyp);
    if (!all) {
        qWarning().noquote() << "Dictation:" << library.error();
        return nullptr;
    }
    return &api;
}

} // namespace

const PocketSphinxLibrary* PocketSphinxLibrary::get()
{
    static const PocketSphinxLibrary* const once = load();
    return once;
}
