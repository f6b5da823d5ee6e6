/*
 * Every selection change updates a remembered path, which reload uses once the store has
 * refreshed.
 */
#include "views/media/MediaSelectionKeeper.h"

#include "services/media/MediaStore.h"

#include <QPointer>

MediaSelectionKeeper::MediaSelectionKeeper(MediaStore& media, QObject* parent) : QObject(parent), m_media(media)
{
    connect(&m_media, &MediaStore::selectedIDChanged, this, &MediaSelectionKeeper::remember);
    remember();
}

void MediaSelectionKeeper::remember()
{
    // An id that matches no asset keeps the old path; only a cleared selection forgets it.
    if (const std::optional<MediaAsset> asset = m_media.selected())
        m_lastPath = asset->path;
    else if (!m_media.selectedID())
        m_lastPath.clear();
}

QCoro::Task<> MediaSelectionKeeper::reload()
{
    // The keeper may be destroyed during the wait.
    const QPointer<MediaSelectionKeeper> self(this);
    co_await m_media.refresh();
    if (!self || m_media.selected() || m_lastPath.isEmpty())
        co_return;
    m_media.selectAsset(m_lastPath);
}
