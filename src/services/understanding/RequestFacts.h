#pragma once

#include <QString>
#include <memory>
#include <optional>

// What the request rules read from the areas that keep it: the model settings, the
// local-network and vendor hosts, the SSH host profiles, the path opener's search and
// the media area's picture settings. The engine implements it over those areas and the
// application registers it in the ServiceRegistry. With none registered no remote model
// is active, no plain new app is built by the local model directly, no host or profile
// is known, nothing is found to open and a picture gets empty settings.
class RequestFacts {
public:
    // What the SSH host profile file says about a host; empty without a profile.
    struct SshHostDefaults {
        QString user;
        QString identityFile;
    };

    // What a typed open request points at: a path that is safe to open, with the
    // application the request names or the path's kind wants (none: the system's
    // default handler).
    struct OpenTarget {
        QString path;                       // absolute, normalised
        std::optional<QString> application;
        QString label;                      // the last path component of `path`
    };

    // How a requested picture is rendered and where it goes, in the words of the
    // "generate_image" tool's arguments.
    struct PictureRender {
        QString prompt;         // the description without its size, format and file-size phrases
        QString checkpointId;   // the image model that suits the request
        QString checkpointName; // its display name
        int width = 0;          // what the model renders
        int height = 0;
        QString sizePreset;     // "small", "normal", "huge" or "auto"
        QString format;         // the file extension: "png", "jpg" or "webp"
        std::optional<qint64> targetMaxBytes;
        QString savePath;       // a file name not taken yet in the media output folder
        QString progressHint;   // size, format, cap and time estimate for the progress line
    };

    virtual ~RequestFacts() = default;

    // A remote model provider is configured and switched on.
    virtual bool remoteModelActive() const = 0;
    // The local model builds a plain new app directly.
    virtual bool localDirectBuild() const = 0;
    // The local-network inference host's address.
    virtual QString lanHostAddress() const = 0;
    // The vendor chat gateway's host name.
    virtual QString publicChatHost() const = 0;
    virtual SshHostDefaults sshHostDefaults(const QString& host) const = 0;
    // The target of an open request (`request` as typed or corrected, `projectRoot` the
    // chat's project folder); none when nothing suitable and safe is found. Reads the file
    // system and may run a command: blocking.
    virtual std::optional<OpenTarget> openTarget(const QString& request, const QString& projectRoot) const = 0;
    // The render of a picture request: `request` is the corrected request, `description`
    // the picture description read from it, `lower` the lower-cased request. Looks at the
    // output folder and may ask the image server which models it has.
    virtual PictureRender pictureRender(const QString& request, const QString& description,
                                        const QString& lower) const = 0;

    // The registered facts, or null.
    static std::shared_ptr<RequestFacts> registered();
};
