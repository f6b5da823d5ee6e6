#pragma once

#include "services/media/MediaAsset.h"
#include "services/media/MediaLibrarySection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

// The media library of the main window: the assets it lists (newest first), the one
// selected and the section shown. One per application, created with the window's other
// stores; main thread only.
class MediaStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<MediaAsset> assets READ assets WRITE setAssets NOTIFY assetsChanged)
    Q_PROPERTY(std::optional<QUuid> selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(MediaLibrarySection section READ section WRITE setSection NOTIFY sectionChanged)

public:
    explicit MediaStore(QObject* parent = nullptr);

    const QList<MediaAsset>& assets() const { return m_assets; }
    void setAssets(const QList<MediaAsset>& assets);
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid>& id);
    MediaLibrarySection section() const { return m_section; }
    void setSection(MediaLibrarySection section);

    // Selects the asset of the file at `path`, adding the file to the front of the
    // library first when no asset has that exact path.
    void selectAsset(const QString& path);

    // A file a generator has just written: any asset with the same path leaves, a fresh
    // one (new id, empty prompt, made now) goes to the front and is selected, and the
    // section follows the file (a path inside a folder named exactly "Adult" is adult
    // content). Returns the new asset.
    MediaAsset addGenerated(const QString& path, const QString& kind);

    // The library's kind of a file, from its extension: "image", "video", "audio",
    // "model" (3D), else "file".
    static QString kindForPath(const QString& path);
    // A path inside a folder named "Adult" (case-sensitive).
    static bool isAdultPath(const QString& path);

Q_SIGNALS:
    void assetsChanged();
    void selectedIDChanged();
    void sectionChanged();

private:
    QList<MediaAsset> m_assets;
    std::optional<QUuid> m_selectedID;
    MediaLibrarySection m_section = MediaLibrarySection::normal;
};
