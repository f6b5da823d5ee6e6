/*
 * Fetches the table of view factories through the media library's entry point and keeps it once
 * its version matches; until then callers get null and a sentence fit for unavailableNotice().
 */
#include "views/common/MediaViewsModule.h"

#include "services/foundation/ProgramModule.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QLabel>

namespace MediaViewsModule {

const MediaViewsInterface* seams(QString* error)
{
    // Looked up once: every PDF tab and video asks.
    static const MediaViewsInterface* loaded = nullptr;
    if (loaded)
        return loaded;
    ProgramModule& module = ProgramModule::media();
    const auto entry = reinterpret_cast<MediaViewsModuleEntry>(module.entry(kMediaViewsModuleEntry));
    const MediaViewsInterface* found = entry ? entry() : nullptr;
    // A null entry point, a null table and a table of another version all fall through to the
    // error. Only a match is stored, so a later call after a failure tries again.
    if (found && found->version == MediaViewsInterface::kVersion)
        return loaded = found;
    if (error) {
        *error = QStringLiteral("The media library could not be loaded: ")
            + (found ? module.path() + QStringLiteral(" is of another build") : module.error());
    }
    return nullptr;
}

QWidget* unavailableNotice(const QString& error, QWidget* parent)
{
    auto* notice = new QLabel(error, parent);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    StudioStyle::setForeground(notice, StudioTheme::muted());
    return notice;
}

} // namespace MediaViewsModule
