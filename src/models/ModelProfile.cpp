#include "models/ModelProfile.h"

#include "models/RecordJson.h"
#include "platform/ServiceRegistry.h"


namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kProvider = QStringLiteral("provider");
const QString kBaseURL = QStringLiteral("baseURL");
const QString kModelID = QStringLiteral("modelID");
const QString kApiKey = QStringLiteral("apiKey");
const QString kFallbackURL = QStringLiteral("fallbackURL");
const QString kFallbackProvider = QStringLiteral("fallbackProvider");
const QString kFallbackApiKey = QStringLiteral("fallbackApiKey");
const QString kSmartRoute = QStringLiteral("smartRoute");
const QString kQualityTag = QStringLiteral("qualityTag");

PresetEndpoints presetEndpoints()
{
    const std::shared_ptr<PresetEndpointSource> source = ServiceRegistry::get<PresetEndpointSource>();
    return source ? source->read() : PresetEndpoints{};
}

AIProviderKind readKind(RecordJson::Reader& reader, const QString& key, const QString& raw)
{
    const auto kind = aiProviderKindFromRaw(raw);
    if (!kind)
        reader.fail(QStringLiteral("key \"%1\" names no provider: \"%2\"").arg(key, raw));
    return kind.value_or(AIProviderKind::openAICompatible);
}

ModelProfile preset(const char* id, const char* name, const char* modelID, const char* qualityTag)
{
    const PresetEndpoints endpoints = presetEndpoints();
    ModelProfile profile;
    profile.id = QUuid::fromString(QLatin1String(id));
    profile.name = QString::fromUtf8(name);
    profile.provider = AIProviderKind::ollama;
    profile.baseURL = endpoints.lanOllamaBaseURL;
    profile.modelID = QString::fromUtf8(modelID);
    profile.fallbackURL = endpoints.gatewayBase;
    profile.fallbackProvider = AIProviderKind::openAICompatible;
    profile.smartRoute = true;
    profile.qualityTag = QString::fromUtf8(qualityTag);
    return profile;
}

const char kComposerFastID[] = "B1000001-0000-4000-8000-000000000001";
const char kOpus48ID[] = "B1000002-0000-4000-8000-000000000002";
const char kGpt55ID[] = "B1000003-0000-4000-8000-000000000003";
const char kSonnet46ID[] = "B1000004-0000-4000-8000-000000000004";
const char kCodex53ID[] = "B1000005-0000-4000-8000-000000000005";
const char kFable5ID[] = "B1000006-0000-4000-8000-000000000006";

QUuid uuid(const char* text)
{
    return QUuid::fromString(QLatin1String(text));
}

} // namespace

QJsonObject ModelProfile::toJson() const
{
    QJsonObject json;
    json.insert(kId, RecordJson::uuidText(id));
    json.insert(kName, name);
    json.insert(kProvider, toRaw(provider));
    json.insert(kBaseURL, baseURL);
    json.insert(kModelID, modelID);
    json.insert(kApiKey, apiKey);
    json.insert(kFallbackURL, fallbackURL);
    json.insert(kFallbackProvider, toRaw(fallbackProvider));
    json.insert(kFallbackApiKey, fallbackApiKey);
    json.insert(kSmartRoute, smartRoute);
    json.insert(kQualityTag, qualityTag);
    return json;
}

std::optional<ModelProfile> ModelProfile::fromJson(const QJsonObject& json, QString* error)
{
    RecordJson::Reader reader(json);
    ModelProfile profile;
    profile.id = reader.uuid(kId);
    profile.name = reader.string(kName);
    profile.provider = readKind(reader, kProvider, reader.string(kProvider));
    profile.baseURL = reader.string(kBaseURL);
    profile.modelID = reader.string(kModelID);
    profile.apiKey = reader.optionalString(kApiKey).value_or(QString());
    profile.fallbackURL = reader.optionalString(kFallbackURL).value_or(QString());
    if (const auto fallbackKind = reader.optionalString(kFallbackProvider))
        profile.fallbackProvider = readKind(reader, kFallbackProvider, *fallbackKind);
    profile.fallbackApiKey = reader.optionalString(kFallbackApiKey).value_or(QString());
    const QJsonValue smartRoute = json.value(kSmartRoute);
    if (smartRoute.isBool())
        profile.smartRoute = smartRoute.toBool();
    else if (!smartRoute.isUndefined() && !smartRoute.isNull())
        reader.fail(QStringLiteral("key \"%1\" is not a Boolean").arg(kSmartRoute));
    profile.qualityTag = reader.optionalString(kQualityTag).value_or(QString());
    return reader.finish(profile, error);
}

ModelProfile ModelProfile::fallbackProfile() const
{
    ModelProfile fallback;
    fallback.id = id;
    fallback.name = name + QStringLiteral(" (remote)");
    fallback.provider = fallbackProvider;
    fallback.baseURL = fallbackURL;
    fallback.modelID = modelID;
    fallback.apiKey = fallbackApiKey.isEmpty() ? apiKey : fallbackApiKey;
    return fallback;
}

QString ModelProfile::presetSubtitle() const
{
    const QString gateway = presetEndpoints().gatewayHost;
    if (id == uuid(kComposerFastID))
        return QStringLiteral("Default · dual GPU LAN → ") + gateway;
    if (id == uuid(kOpus48ID))
        return QStringLiteral("7B · dual GPU LAN · Super Max builds");
    if (id == uuid(kGpt55ID))
        return QStringLiteral("Remote ") + gateway + QStringLiteral(" · review");
    if (id == uuid(kSonnet46ID))
        return QStringLiteral("7B · dual GPU LAN · balanced coding");
    if (id == uuid(kCodex53ID))
        return QStringLiteral("7B · fast terminal edits");
    if (id == uuid(kFable5ID))
        return QStringLiteral("Reasoning · planning & stories");
    return modelID + QStringLiteral(" · ") + (smartRoute ? QStringLiteral("LAN + fallback") : baseURL);
}

bool ModelProfile::isExcludedFromCodeTeam() const
{
    if (codingTeamPresetIDs().contains(id))
        return false;
    for (const ModelProfile& preset : allPresets()) {
        if (preset.id == id)
            return true;
    }
    return false;
}

ModelProfile ModelProfile::composerFast()
{
    return preset(kComposerFastID, "Dirodovo 2.5 Zuvo", "qwen3:14b", "High Fast");
}

ModelProfile ModelProfile::opus48()
{
    return preset(kOpus48ID, "Opus 4.8", "deepseek-r1:14b", "14B Dual GPU");
}

ModelProfile ModelProfile::gpt55()
{
    return preset(kGpt55ID, "GPT-5.5", "qwen3:14b", "1M Medium");
}

ModelProfile ModelProfile::sonnet46()
{
    return preset(kSonnet46ID, "Sonnet 4.6", "qwen3:14b", "14B Dual GPU");
}

ModelProfile ModelProfile::codex53()
{
    return preset(kCodex53ID, "Codex 5.3", "qwen2.5-coder:7b", "High Fast");
}

ModelProfile ModelProfile::fable5()
{
    return preset(kFable5ID, "Darir 5", "deepseek-r1:14b", "1M High");
}

ModelProfile ModelProfile::vodozevHome()
{
    return composerFast();
}

QList<ModelProfile> ModelProfile::allPresets()
{
    return {composerFast(), opus48(), gpt55(), sonnet46(), codex53(), fable5()};
}

QSet<QUuid> ModelProfile::codingTeamPresetIDs()
{
    return {uuid(kComposerFastID), uuid(kOpus48ID), uuid(kGpt55ID),
            uuid(kSonnet46ID),     uuid(kCodex53ID), uuid(kFable5ID)};
}

QSet<QUuid> ModelProfile::removedAdultPresetIDs()
{
    QSet<QUuid> ids;
    for (int n = 1; n <= 7; ++n)
        ids.insert(QUuid::fromString(QStringLiteral("C100000%1-0000-4000-8000-00000000000%1").arg(n)));
    return ids;
}
