#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class MediaStore;

// Reloads the media library for a view that comes on screen without losing what the user
// selected. A reload gives every entry a new id, so the selection would match nothing
// afterwards; and a double-click in the sidebar grid selects a file just as the studio
// page appears and starts its reload. The keeper follows the selected file by path and
// selects it again when the reload has left nothing selected.
class MediaSelectionKeeper : public QObject {
    Q_OBJECT
public:
    MediaSelectionKeeper(MediaStore& media, QObject* parent);

    QCoro::Task<> reload();

private:
    void remember();

    MediaStore& m_media;
    QString m_lastPath;
};
