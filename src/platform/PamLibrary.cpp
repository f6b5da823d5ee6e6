#include "platform/PamLibrary.h"

#include "platform/LazyLibrary.h"

namespace {

const LazyApi<PamLibrary>& loaded()
{
    // Never unloaded: PAM's modules stay loaded with it.
    static LazyLibrary library(QStringLiteral("pam"), 0);
    static const LazyApi<PamLibrary> once(library, [](LazyLibrary& l, PamLibrary& a) {
        return l.resolve("pam_start", a.start) && l.resolve("pam_authenticate", a.authenticate)
               && l.resolve("pam_end", a.end);
    });
    return once;
}

} // namespace

const PamLibrary* PamLibrary::get()
{
    return loaded().get();
}
