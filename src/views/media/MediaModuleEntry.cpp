// The media library's entry points, looked up by name when the program loads it (or, in a
// program that links this code, found in the program itself).
#include "services/dictation/QtSpeechAudioInput.h"
#include "services/dictation/SpeechAudioModule.h"
#include "views/media/MediaVideoPlayer.h"
#include "views/common/MediaViewsModule.h"
#include "views/workbench/PDFViewerView.h"

namespace {

std::unique_ptr<SpeechAudioInput> makeMicrophone()
{
    return std::make_unique<QtSpeechAudioInput>();
}

VideoPlayerPanel* makeVideoPlayer(QWidget* parent)
{
    return new MediaVideoPlayer(parent);
}

PdfViewerPanel* makePdfViewer(const QUrl& url, QWidget* parent)
{
    return new PDFViewerView(url, parent);
}

} // namespace

extern "C" Q_DECL_EXPORT const SpeechAudioModuleInterface* duzive_media_audio()
{
    static const SpeechAudioModuleInterface seams{SpeechAudioModuleInterface::kVersion, &makeMicrophone};
    return &seams;
}

extern "C" Q_DECL_EXPORT const MediaViewsInterface* duzive_media_views()
{
    static const MediaViewsInterface seams{MediaViewsInterface::kVersion, &makeVideoPlayer, &makePdfViewer};
    return &seams;
}
