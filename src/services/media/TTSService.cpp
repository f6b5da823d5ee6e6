/*
 * Turns a text into an MP3 narration and returns its path, or nothing when no voice worked.
 * synthesize tries the ElevenLabs service when a key is set and falls back to the local espeak-ng
 * voice with an ffmpeg conversion. Both ways derive the target through mp3Path, so the caller gets
 * the same path whichever one spoke.
 */
#include "services/media/TTSService.h"

#include "platform/AtomicFileWriter.h"
#include "platform/HttpClient.h"
#include "platform/WorkPool.h"
#include "services/media/MediaApiKeys.h"
#include "services/media/MediaCommand.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaRequests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

namespace TTSService {

namespace {

QString mp3Path(const QString& savePath)
{
    // The test minds letter case: "a.mp3" stays, while "a.MP3" becomes "a.MP3.mp3".
    return savePath.endsWith(QLatin1String(".mp3")) ? savePath : savePath + QStringLiteral(".mp3");
}

// Speech only when the service answered with audio: an error page is no narration, and
// the system voice speaks instead.
std::optional<QString> elevenLabs(const QString& text, const QString& savePath, const QString& key)
{
    const QString url = MediaGenerator::serverBase(MediaConfig::elevenLabsURLSetting.value())
        + QStringLiteral("/v1/text-to-speech/") + MediaConfig::elevenLabsVoiceId();
    if (!MediaGenerator::formsURL(url))
        return std::nullopt;
    const QJsonObject body{{QStringLiteral("text"), text},
                           {QStringLiteral("model_id"), QStringLiteral("eleven_multilingual_v2")},
                           {QStringLiteral("voice_settings"),
                            QJsonObject{{QStringLiteral("stability"), 0.5}, {QStringLiteral("similarity_boost"), 0.75}}}};
    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    request.url = url;
    // The key travels in this header only; requests are never logged.
    request.headers = {qMakePair(QByteArray("xi-api-key"), key.toUtf8()),
                       qMakePair(QByteArray("Content-Type"), QByteArray("application/json")),
                       qMakePair(QByteArray("Accept"), QByteArray("audio/mpeg"))};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.timeout = std::chrono::seconds(120);
    request.cancel = &WorkPool::shutdownToken();
    const HttpClient::Response answer = HttpClient::send(request);
    // The type is lowercased first, so "Audio/MPEG" passes too. An empty body is refused even with
    // a good status.
    if (!answer.ok() || answer.body.isEmpty()
        || !answer.header("Content-Type").trimmed().toLower().startsWith("audio/"))
        return std::nullopt;
    const QString path = mp3Path(savePath);
    // A failed write also returns nothing, which sends synthesize on to the system voice.
    if (!AtomicFileWriter::write(path, answer.body))
        return std::nullopt;
    return path;
}

std::optional<QString> systemVoice(const QString& text, const QString& savePath)
{
    const QString mp3 = mp3Path(savePath);
    // chopped(4) takes off ".mp3", so "scene_01.mp3" gets "scene_01.wav" beside it.
    const QString wav = savePath.endsWith(QLatin1String(".mp3")) ? savePath.chopped(4) + QStringLiteral(".wav")
                                                                   : savePath + QStringLiteral(".wav");
    // The text goes through a file because an argument has a length limit and one starting with
    // "-" could be read as an option. The file is removed when `narration` goes out of scope.
    QTemporaryFile narration(QDir::tempPath() + QStringLiteral("/duzive-narration-XXXXXX.txt"));
    // The flush matters: espeak-ng opens the file by name while this object still has it open, and
    // would miss buffered text.
    if (!narration.open() || narration.write(text.toUtf8()) < 0 || !narration.flush())
        return std::nullopt;
    if (!MediaCommand::run(QStringLiteral("espeak-ng"),
                           {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("175"),
                            QStringLiteral("-w"), wav, QStringLiteral("-f"), narration.fileName()})
        || !QFileInfo(wav).isFile())
        return std::nullopt;
    MediaCommand::run(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-i"), wav,
                                                 QStringLiteral("-codec:a"), QStringLiteral("libmp3lame"),
                                                 QStringLiteral("-qscale:a"), QStringLiteral("2"), mp3});
    if (!QFileInfo(mp3).isFile())
        return std::nullopt;
    // The WAV is just the step between the two tools and goes once the MP3 is there.
    QFile::remove(wav);
    return mp3;
}

} // namespace

std::optional<QString> synthesize(const QString& text, const QString& savePath)
{
    const QString key = MediaApiKeys::read(MediaApiKeys::kElevenLabsApiKey);
    // Without a key no request is made at all.
    if (!key.isEmpty()) {
        if (std::optional<QString> spoken = elevenLabs(text, savePath, key))
            return spoken;
    }
    return systemVoice(text, savePath);
}

} // namespace TTSService
