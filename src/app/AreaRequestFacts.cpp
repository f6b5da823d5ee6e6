/*
 * Answers request understanding's questions by asking the stores, endpoints, SSH login and media
 * planner at the time of each call. The object caches nothing, so two calls can differ when a
 * setting changes between them. Most answers are plain forwards; opening a path and planning a
 * picture combine several results.
 */
#include "app/AreaRequestFacts.h"

#include "services/ai/AIEndpoints.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/files/PathOpener.h"
#include "services/media/ImageRenderPlanner.h"
#include "services/media/MediaCheckpoint.h"
#include "services/media/MediaConfig.h"
#include "services/tools/SshLogin.h"

bool AreaRequestFacts::remoteModelActive() const { return FrontierModelStore::isActive(); }

bool AreaRequestFacts::localDirectBuild() const { return LocalOllamaStore::aiDirectBuild(); }

QString AreaRequestFacts::lanHostAddress() const { return AIClient::lanHostAddress(); }

QString AreaRequestFacts::publicChatHost() const { return AIClient::publicChatHost(); }

RequestFacts::SshHostDefaults AreaRequestFacts::sshHostDefaults(const QString& host) const
{
    // The shared pointer keeps the login alive until its defaults have been copied out, even if
    // the registration changes meanwhile.
    const std::shared_ptr<SshLogin> login = SshLogin::registered();
    // With no login registered the defaults come back empty instead of failing.
    if (!login)
        return {};
    const SshLogin::HostDefaults profile = login->hostDefaults(host);
    return {profile.user, profile.identityFile};
}

std::optional<RequestFacts::OpenTarget> AreaRequestFacts::openTarget(const QString& request,
                                                                     const QString& projectRoot) const
{
    const std::optional<PathOpener::ResolvedTarget> target = PathOpener::resolve(request, projectRoot);
    // Finding a target is not enough: a path that resolves but does not pass the open check gives
    // the same empty answer as one that was not found.
    if (!target || !PathOpener::isSafeOpenPath(target->path))
        return std::nullopt;
    return OpenTarget{target->path, target->application, target->label};
}

RequestFacts::PictureRender AreaRequestFacts::pictureRender(const QString& request, const QString& description,
                                                            const QString& lower) const
{
    // The three texts have separate jobs: the full request sets size, format and limits, the
    // description becomes the prompt, and `lower` picks the checkpoint.
    const ImageRenderPlan render = ImageRenderPlanner::plan(request, {});
    // Size, format and file-size words are settings of the render, not picture content.
    const QString text = ImageRenderPlanner::cleanedPrompt(description);

    const MediaCheckpoint checkpoint = MediaCheckpoint::bestForIntent(lower);
    // Needs both the cleaned prompt and the planned format, so it comes after them.
    const QString savePath = ImageRenderPlanner::uniqueSavePath(text, render.format, MediaConfig::outputDir());
    return PictureRender{text,
                         checkpoint.id,
                         checkpoint.name,
                         render.genWidth,
                         render.genHeight,
                         toRaw(render.preset),
                         extension(render.format),
                         render.targetMaxBytes,
                         savePath,
                         render.progressHint()};
}
