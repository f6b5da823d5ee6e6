#include "services/media/MediaCheckpoint.h"

#include <QMutex>
#include <QSet>

namespace {

QMutex checkpointSourceMutex;
MediaCheckpoint::ModelListSource checkpointSource;

MediaCheckpoint::ModelListSource currentModelListSource()
{
    QMutexLocker lock(&checkpointSourceMutex);
    return checkpointSource;
}

// A non-empty model list, or none when the server cannot be asked or lists nothing.
std::optional<QStringList> loadedModelTitles()
{
    const MediaCheckpoint::ModelListSource source = currentModelListSource();
    if (!source)
        return std::nullopt;
    std::optional<QStringList> titles = source();
    if (!titles || titles->isEmpty())
        return std::nullopt;
    return titles;
}

QString checkpointStem(const MediaCheckpoint& preset)
{
    return QString(preset.sdWebUICheckpoint).remove(QStringLiteral(".safetensors"));
}

bool checkpointLoaded(const MediaCheckpoint& preset, const QStringList& titles)
{
    const QString stem = checkpointStem(preset);
    for (const QString& title : titles) {
        if (title.contains(stem, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool anyTitleContains(const QStringList& titles, std::initializer_list<const char*> parts)
{
    for (const QString& title : titles) {
        for (const char* part : parts) {
            if (title.contains(QLatin1String(part), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

} // namespace

const QList<MediaCheckpoint>& MediaCheckpoint::presets()
{
    static const QList<MediaCheckpoint> table = [] {
        auto row = [](const char* id, const char* name, const char* category, const char* file, const char* prefix,
                      const char* tag) {
            return MediaCheckpoint{QString::fromUtf8(id),   QString::fromUtf8(name),   QString::fromUtf8(category),
                                   QString::fromUtf8(file), QString::fromUtf8(file),   QString::fromUtf8(prefix),
                                   QString::fromUtf8(tag)};
        };
        return QList<MediaCheckpoint>{
            row("sd15", "Stable Diffusion 1.5", "Photorealistic", "v1-5-pruned-emaonly.safetensors",
                "high quality, detailed, ", "SD1.5"),
            row("pony_v6", "Pony Diffusion V6 XL", "Anime & Stylized", "ponyDiffusionV6XL_v6StartWithThisOne.safetensors",
                "score_9, score_8_up, score_7_up, source_anime, ", "SDXL"),
            row("pony_v7", "Pony Diffusion V7", "Anime & Stylized", "ponyDiffusionV7_v7.safetensors",
                "score_9, score_8_up, source_anime, ", "SDXL"),
            row("noobai_xl", "NoobAI-XL", "Anime & Stylized", "noobaiXLNAIXL_epsilonPred11Version.safetensors",
                "vibrant colors, anime, high detail, ", "SDXL"),
            row("realvis_v5", "RealVisXL V5", "Photorealistic", "realvisxlV50_v50LightningBakedvae.safetensors",
                "photorealistic, ultra detailed, realistic skin, 8k, ", "Photo"),
            row("realvis_v6", "RealVisXL V6", "Photorealistic", "realvisxlV60B1_v60B1VAE.safetensors",
                "photorealistic, skin pores, natural lighting, DSLR, ", "Photo"),
            row("juggernaut_xl", "Juggernaut XL", "Photorealistic", "juggernautXL_v9RdphotoLightning.safetensors",
                "cinematic photography, photorealistic, professional, ", "Photo"),
        };
    }();
    return table;
}

std::optional<MediaCheckpoint> MediaCheckpoint::find(const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QString lowerKey = key.toLower();
    for (const MediaCheckpoint& preset : presets()) {
        if (preset.id == key || preset.name.toLower() == lowerKey)
            return preset;
    }
    for (const MediaCheckpoint& preset : presets()) {
        if (preset.sdWebUICheckpoint.toLower().contains(lowerKey))
            return preset;
    }
    return std::nullopt;
}

QString MediaCheckpoint::activeID()
{
    static const QSet<QString> removed{QStringLiteral("wai_illustrious"), QStringLiteral("lustify_sdxl"),
                                       QStringLiteral("biglust_xl"),      QStringLiteral("chilloutmix"),
                                       QStringLiteral("epicrealism"),     QStringLiteral("dreamshaper8"),
                                       QStringLiteral("absolutereality")};
    const QString id = MediaCheckpointSettings::activeCheckpointID.value();
    if (removed.contains(id)) {
        MediaCheckpointSettings::activeCheckpointID.set(QStringLiteral("sd15"));
        return QStringLiteral("sd15");
    }
    return id;
}

MediaCheckpoint MediaCheckpoint::active()
{
    std::optional<MediaCheckpoint> preset = find(activeID());
    if (!preset)
        preset = find(QStringLiteral("sd15"));
    return resolveWorking(preset ? *preset : presets().first());
}

bool MediaCheckpoint::hasSDXLOnServer()
{
    const std::optional<QStringList> titles = loadedModelTitles();
    if (!titles)
        return false;
    bool allSD15 = true;
    for (const QString& title : *titles) {
        if (!anyTitleContains({title}, {"1.5", "v1-5", "sd15"}))
            allSD15 = false;
    }
    if (allSD15)
        return false;
    for (const MediaCheckpoint& preset : presets()) {
        if (!preset.isSD15Class() && checkpointLoaded(preset, *titles))
            return true;
    }
    return anyTitleContains(*titles, {"xl"});
}

MediaCheckpoint MediaCheckpoint::resolveWorking(const MediaCheckpoint& preferred)
{
    const std::optional<QStringList> titles = loadedModelTitles();
    if (!titles) {
        if (preferred.isSD15Class())
            return preferred;
        return find(QStringLiteral("sd15")).value_or(preferred);
    }
    if (checkpointLoaded(preferred, *titles))
        return preferred;
    if (anyTitleContains(*titles, {"1.5", "v1-5"})) {
        for (const MediaCheckpoint& preset : presets()) {
            if (preset.id == QLatin1String("sd15"))
                return preset;
        }
    }
    for (const MediaCheckpoint& preset : presets()) {
        if (checkpointLoaded(preset, *titles))
            return preset;
    }
    return preferred;
}

MediaCheckpoint MediaCheckpoint::bestForIntent(const QString& text)
{
    const bool sdxl = hasSDXLOnServer();
    std::optional<MediaCheckpoint> choice;
    if (text.contains(QLatin1String("anime")) || text.contains(QLatin1String("cartoon"))
        || text.contains(QLatin1String("pony"))) {
        choice = find(QStringLiteral("pony_v7"));
        if (!choice)
            choice = find(QStringLiteral("pony_v6"));
    } else if (text.contains(QLatin1String("real")) || text.contains(QLatin1String("photo"))) {
        if (sdxl)
            choice = find(QStringLiteral("realvis_v6"));
        if (!choice)
            choice = find(QStringLiteral("sd15"));
    }
    return resolveWorking(choice ? *choice : active());
}

void MediaCheckpoint::setModelListSource(ModelListSource source)
{
    QMutexLocker lock(&checkpointSourceMutex);
    checkpointSource = std::move(source);
}
