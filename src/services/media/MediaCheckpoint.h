#pragma once

#include "platform/Setting.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// One built-in image-model preset.
struct MediaCheckpoint {
    QString id;
    QString name;
    QString category;
    QString sdWebUICheckpoint;
    QString comfyCheckpoint;
    QString stylePrefix;
    QString qualityTag; // "SD1.5", "SDXL" or "Photo"

    bool operator==(const MediaCheckpoint&) const = default;

    // The built-in table, in search order.
    static const QList<MediaCheckpoint>& presets();
    // The ids of presets earlier versions offered; a stored one reads as "sd15".
    static const QSet<QString>& removedCheckpointIDs();
    // By id or name (exact), else by a part of the checkpoint file name; none for an
    // empty key.
    static std::optional<MediaCheckpoint> find(const QString& key);
    // The preset chosen in the settings ("sd15" when none or a retired one is stored).
    static QString activeID();
    static MediaCheckpoint active();
    // The preset that suits a lower-cased request, replaced by one the image server has
    // loaded when it can tell.
    static MediaCheckpoint bestForIntent(const QString& text);
    static MediaCheckpoint resolveWorking(const MediaCheckpoint& preferred);
    static bool hasSDXLOnServer();
    // The presets grouped by category, groups in code-point order of the category, table
    // order within a group (the settings picker).
    static QList<std::pair<QString, QList<MediaCheckpoint>>> byCategory();

    // One line of the media self-test.
    struct ReportRow {
        QString name;
        bool passed = false;
        QString detail;
        bool operator==(const ReportRow&) const = default;
    };
    // The presets, which of them the SD WebUI server has loaded (or that it cannot be
    // asked), and whether ComfyUI answers. Reads both servers (8 s and 5 s at most):
    // worker threads only.
    static QList<ReportRow> testAll();

    // The names of the models the image server has loaded; none when it cannot be
    // asked. Installed at start-up by the media client; nothing is asked without one.
    using ModelListSource = std::function<std::optional<QStringList>()>;
    static void setModelListSource(ModelListSource source);

    bool isSD15Class() const { return !qualityTag.contains(QLatin1String("XL")) && qualityTag != QLatin1String("Photo"); }
};

namespace MediaCheckpointSettings {
inline const Setting<QString> activeCheckpointID{"media.activeCheckpointID", QStringLiteral("sd15")};
}
