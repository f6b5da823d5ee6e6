#pragma once

#include "services/media/MediaAsset.h"
#include "services/media/MediaLibrarySection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

// The media library of the main window: the assets it lists (newest first), the one
// selected, the section shown, and the front ends through which the studio makes new
// media. The list is rebuilt from the media folders by refresh(); ids, prompts and the
// selection live only in memory. One per application, created with the window's other
// stores; main thread only. Generations and file operations run on the work pool and
// change the published state when they are back here.
class MediaStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<MediaAsset> assets READ assets WRITE setAssets NOTIFY assetsChanged)
    Q_PROPERTY(std::optional<QUuid> selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(MediaLibrarySection section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY isGeneratingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    explicit MediaStore(QObject* parent = nullptr);

    const QList<MediaAsset>& assets() const { return m_assets; }
    void setAssets(const QList<MediaAsset>& assets);
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid>& id);
    MediaLibrarySection section() const { return m_section; }
    void setSection(MediaLibrarySection section);
    bool isGenerating() const { return m_isGenerating; }
    const QString& status() const { return m_status; }

    // The selected asset, when the selection names one of the list.
    std::optional<MediaAsset> selected() const;
    // The assets of the section shown, in list order.
    QList<MediaAsset> filteredAssets() const;

    // Rebuilds the list from the Normal, Adult and output folders (creating the first
    // two when missing). Every entry gets a new id, so nothing is selected afterwards.
    QCoro::Task<void> refresh();

    // Selects the asset of the file at `path` (normalised), adding the file to the front
    // of the library first when no asset has that path and a file exists there.
    void selectAsset(const QString& path);

    // A file the agent's tools have just written: any asset with the same path leaves, a
    // fresh one (new id, empty prompt, made now) goes to the front and is selected, and
    // the section follows the file (a path inside a folder named exactly "Adult" is
    // adult content). Returns the new asset.
    MediaAsset addGenerated(const QString& path, const QString& kind);

    // The four generation front ends: `isGenerating` and `status` show the work while the
    // generator runs on the pool; a success puts the new file first and selects it, a
    // failure shows the generator's text and changes nothing else.
    QCoro::Task<void> generateImage(QString prompt, QString style, std::optional<bool> adult = std::nullopt);
    QCoro::Task<void> generateVideo(QString prompt);
    QCoro::Task<void> generate3D(QString prompt);
    QCoro::Task<void> createStoryVideo(QString topic, QString title);

    // File operations on one entry, each ending with a status text.
    QCoro::Task<void> rename(MediaAsset asset, QString newName);
    QCoro::Task<void> duplicate(MediaAsset asset);
    QCoro::Task<void> remove(MediaAsset asset);
    // Shows the file selected in the file manager.
    void revealInFinder(const MediaAsset& asset);

    // A path inside a folder named "Adult" (case-sensitive).
    static bool isAdultPath(const QString& path);

Q_SIGNALS:
    void assetsChanged();
    void selectedIDChanged();
    void sectionChanged();
    void isGeneratingChanged();
    void statusChanged();

private:
    struct Finished {
        std::optional<QString> path; // none: the generation failed
        QString kind;
        QString prompt;
        bool adult = false;
        QString successStatus;
        int statusLimit = 200;
    };

    void setGenerating(bool generating);
    void setStatus(const QString& status);
    // The one way a new entry joins the list: same-path entries leave, it goes first, it
    // is selected and its section is shown.
    void publish(const MediaAsset& asset);
    void finishGeneration(const QString& result, const Finished& finished);

    QList<MediaAsset> m_assets;
    std::optional<QUuid> m_selectedID;
    MediaLibrarySection m_section = MediaLibrarySection::normal;
    bool m_isGenerating = false;
    QString m_status;
};
