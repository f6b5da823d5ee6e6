/*
 * Holds the table of built-in image-model presets and chooses the one to draw with from the user's
 * setting, the words of a request and the models the image server lists. active and bestForIntent
 * pick a candidate and pass it through resolveWorking, which may swap it for a preset that fits
 * the server. The model list comes from one replaceable source, shared under a mutex and asked
 * again for each decision, so no result is cached here. testAll asks the servers directly over
 * HTTP and turns their answers into report rows.
 */
#include "services/media/MediaCheckpoint.h"

#include "services/ai/AIEndpoints.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <map>

namespace {

QMutex checkpointSourceMutex;
MediaCheckpoint::ModelListSource checkpointSource;

// Returns a copy so that the lock is released before the source is called. A slow source then
// blocks neither setModelListSource nor other readers, and a call under way keeps its own copy
// when the source is replaced.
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

// The name without its extension, so that a title also matches when it carries something else
// after the stem: "v1-5-pruned-emaonly.safetensors" becomes "v1-5-pruned-emaonly", which is found
// in "v1-5-pruned-emaonly [hash]" too.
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

// Every "title", then every "model_name", of a model list answer; none when it is not a
// JSON array of objects.
std::optional<QStringList> checkpointEveryListedName(const QByteArray& answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // Text that does not parse gives a null document, which is no array either, so it ends here as
    // well. An empty array passes and yields an empty list, which is not the same as none.
    if (!document.isArray())
        return std::nullopt;
    QStringList titles;
    QStringList modelNames;
    for (const QJsonValue& entry : document.array()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject model = entry.toObject();
        if (const QJsonValue title = model.value(QStringLiteral("title")); title.isString())
            titles.append(title.toString());
        if (const QJsonValue name = model.value(QStringLiteral("model_name")); name.isString())
            modelNames.append(name.toString());
    }
    return titles + modelNames;
}

} // namespace

const QList<MediaCheckpoint>& MediaCheckpoint::presets()
{
    // Built once, on first use. Row order matters: find and resolveWorking return the first row
    // that matches, so moving a row can change which preset is chosen.
    static const QList<MediaCheckpoint> table = [] {
        // `file` fills both sdWebUICheckpoint and comfyCheckpoint, so each preset has the same
        // file name for both servers.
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
    // Ids must match in case, names need not. This pass covers the whole table before file names
    // are tried, so a partial match in an early row cannot hide an exact one further down.
    for (const MediaCheckpoint& preset : presets()) {
        if (preset.id == key || preset.name.toLower() == lowerKey)
            return preset;
    }
    // The first row whose file name contains the key wins: "pony" is no id or full name, so it
    // ends at pony_v6, which stands before pony_v7.
    for (const MediaCheckpoint& preset : presets()) {
        if (preset.sdWebUICheckpoint.toLower().contains(lowerKey))
            return preset;
    }
    return std::nullopt;
}

const QSet<QString>& MediaCheckpoint::removedCheckpointIDs()
{
    static const QSet<QString> removed{QStringLiteral("wai_illustrious"), QStringLiteral("lustify_sdxl"),
                                       QStringLiteral("biglust_xl"),      QStringLiteral("chilloutmix"),
                                       QStringLiteral("epicrealism"),     QStringLiteral("dreamshaper8"),
                                       QStringLiteral("absolutereality")};
    return removed;
}

QString MediaCheckpoint::activeID()
{
    const QString id = MediaCheckpointSettings::activeCheckpointID.value();
    // Reading a retired id also rewrites the setting, so the replacement is stored and not just
    // returned. An unknown id that is not in the set is returned as it is; active() deals with it.
    if (removedCheckpointIDs().contains(id)) {
        MediaCheckpointSettings::activeCheckpointID.set(QStringLiteral("sd15"));
        return QStringLiteral("sd15");
    }
    return id;
}

// May differ from activeID(): an id that find does not know becomes "sd15", and resolveWorking may
// then swap the preset. That step calls the model list source, so this can take as long as the
// source does.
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
    // A list in which each title names version 1.5 is settled before the looser "xl" test below. A
    // lone "sd15-xl-style" therefore gives false although it contains "xl".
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
    // Catches models outside the table, such as "sd_xl_base".
    return anyTitleContains(*titles, {"xl"});
}

MediaCheckpoint MediaCheckpoint::resolveWorking(const MediaCheckpoint& preferred)
{
    const std::optional<QStringList> titles = loadedModelTitles();
    // Without a list only a preset of the SD 1.5 class is kept; an SDXL or Photo one is replaced
    // by "sd15", since nothing shows that the server has it.
    if (!titles) {
        if (preferred.isSD15Class())
            return preferred;
        return find(QStringLiteral("sd15")).value_or(preferred);
    }
    if (checkpointLoaded(preferred, *titles))
        return preferred;
    // Any title naming 1.5 is enough to choose "sd15", even when the preset's own file is not the
    // one listed. This comes before the table scan, so a 1.5 model on the server wins over a
    // loaded SDXL preset.
    if (anyTitleContains(*titles, {"1.5", "v1-5"})) {
        for (const MediaCheckpoint& preset : presets()) {
            if (preset.id == QLatin1String("sd15"))
                return preset;
        }
    }
    // For example, with pony_v7 preferred and only "juggernautXL_v9RdphotoLightning" listed, the
    // tests above fail and this scan returns juggernaut_xl. When no preset matches, the preferred
    // one is returned unchanged.
    for (const MediaCheckpoint& preset : presets()) {
        if (checkpointLoaded(preset, *titles))
            return preset;
    }
    return preferred;
}

MediaCheckpoint MediaCheckpoint::bestForIntent(const QString& text)
{
    // The source is asked here, again in the final resolveWorking, and once more inside active()
    // when no keyword matched, so one call can cost three queries.
    const bool sdxl = hasSDXLOnServer();
    std::optional<MediaCheckpoint> choice;
    // The comparisons are case-sensitive, hence the lower-cased text. The anime words are tested
    // first, so "realistic anime girl" gets the pony preset although it also contains "real".
    if (text.contains(QLatin1String("anime")) || text.contains(QLatin1String("cartoon"))
        || text.contains(QLatin1String("pony"))) {
        choice = find(QStringLiteral("pony_v7"));
        if (!choice)
            choice = find(QStringLiteral("pony_v6"));
    } else if (text.contains(QLatin1String("real")) || text.contains(QLatin1String("photo"))) {
        // When no SDXL model is known to be on the server, photo requests go to "sd15" rather than
        // to an SDXL checkpoint.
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

QList<std::pair<QString, QList<MediaCheckpoint>>> MediaCheckpoint::byCategory()
{
    // QString's ordering compares UTF-16 code units: for these ASCII names, code points.
    std::map<QString, QList<MediaCheckpoint>> groups;
    for (const MediaCheckpoint& preset : presets())
        groups[preset.category].append(preset);
    return {groups.begin(), groups.end()};
}

QList<MediaCheckpoint::ReportRow> MediaCheckpoint::testAll()
{
    QList<ReportRow> rows;
    QStringList names;
    for (const MediaCheckpoint& preset : presets())
        names.append(preset.name);
    rows.append({QStringLiteral("Media presets (") + QString::number(presets().size())
                     + QStringLiteral(" checkpoints)"),
                 true, names.join(QStringLiteral(", "))});

    // Here an empty list still counts as an answer: every preset then shows what to pull.
    const QString sdBase = MediaGenerator::serverBase(MediaConfig::sdWebUIURL());
    // Asked over HTTP and not through the installed source, so the test works without one and can
    // tell a wrong answer from no answer at all.
    const std::optional<MediaGenerator::HttpAnswer> listed
        = MediaGenerator::getSync(sdBase + QStringLiteral("/sdapi/v1/sd-models"), 8);
    const std::optional<QStringList> loaded
        = listed && listed->status == 200 ? checkpointEveryListedName(listed->body) : std::nullopt;
    // A status other than 200 means that something answered, so it gets its own row with what was
    // seen. The last branch takes both no answer and a 200 whose body is not a model list.
    if (listed && listed->status != 200) {
        rows.append({QStringLiteral("SD WebUI server"), false,
                     QStringLiteral("Answered ") + MediaGenerator::answerSeen(listed) + QStringLiteral(" at ") + sdBase
                         + QStringLiteral("/sdapi/v1/sd-models — not an SD WebUI API")});
    } else if (loaded) {
        for (const MediaCheckpoint& preset : presets()) {
            const bool present = checkpointLoaded(preset, *loaded);
            const QString pull = QStringLiteral("Pull ") + preset.sdWebUICheckpoint + QStringLiteral(" on GPU server");
            rows.append({preset.name, present, present ? QStringLiteral("SD WebUI checkpoint loaded") : pull});
        }
    } else {
        rows.append({QStringLiteral("SD WebUI server"), false,
                     QStringLiteral("Not reachable at ") + sdBase + QStringLiteral(" — install SD WebUI on ")
                         + AIClient::lanHostAddress() + QStringLiteral(":7860")});
    }

    const QString comfyBase = MediaGenerator::serverBase(MediaConfig::comfyUIURL());
    const std::optional<MediaGenerator::HttpAnswer> stats
        = MediaGenerator::getSync(comfyBase + QStringLiteral("/system_stats"), 5);
    // Status 200 alone does not prove ComfyUI, as another service could answer at that address;
    // the body has to look like its stats too.
    const bool comfyServes = stats && stats->status == 200 && GPUComputePolicy::isComfyStats(stats->body);
    QString comfyDetail = QStringLiteral("Reachable at ") + comfyBase;
    // The cases run from no answer through a wrong status to a wrong body. The "Reachable" text
    // set above survives only when comfyServes is true, so the row's flag and its detail agree.
    if (!stats)
        comfyDetail = QStringLiteral("Not reachable at ") + comfyBase + QStringLiteral(" — optional");
    else if (stats->status != 200)
        comfyDetail = QStringLiteral("Answered ") + MediaGenerator::answerSeen(stats) + QStringLiteral(" at ")
            + comfyBase + QStringLiteral("/system_stats — optional");
    else if (!comfyServes)
        comfyDetail = QStringLiteral("Answered HTTP 200 at ") + comfyBase
            + QStringLiteral("/system_stats, but not with ComfyUI's JSON stats — optional");
    rows.append({QStringLiteral("ComfyUI server"), comfyServes, comfyDetail});
    return rows;
}
