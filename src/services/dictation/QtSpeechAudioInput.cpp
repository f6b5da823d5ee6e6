/*
 * Captures the default input device through Qt Multimedia and passes it on as the recogniser's
 * samples. start() settles on one format and builds both the audio source and the converter from
 * it; from then on each readyRead of the source's device drives readAvailable(), which converts
 * what has arrived and calls the sink. The source, device, converter and sink belong to one
 * capture: start() sets them together and stop() clears them together.
 */
#include "services/dictation/QtSpeechAudioInput.h"

#include "services/dictation/SpeechPcmConverter.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

namespace {

QAudioFormat speechCaptureFormat()
{
    // At the converter's target rate its step is 16000 / 16000 = 1, so no interpolation takes
    // place.
    QAudioFormat format;
    format.setSampleRate(SpeechPcmConverter::kTargetRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Qt's description of a format as the converter reads it; none for one it cannot read.
std::optional<SpeechPcmFormat> speechPcmFormatOf(const QAudioFormat& format)
{
    SpeechPcmFormat pcm;
    pcm.sampleRate = format.sampleRate();
    pcm.channels = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        pcm.sample = SpeechPcmFormat::Sample::UInt8;
        break;
    case QAudioFormat::Int16:
        pcm.sample = SpeechPcmFormat::Sample::Int16;
        break;
    case QAudioFormat::Int32:
        pcm.sample = SpeechPcmFormat::Sample::Int32;
        break;
    case QAudioFormat::Float:
        pcm.sample = SpeechPcmFormat::Sample::Float;
        break;
    default:
        return std::nullopt;
    }
    // The converter would not report such a format: with no channels it returns nothing, and with
    // no rate it assumes a step of 1.0.
    if (pcm.sampleRate <= 0 || pcm.channels <= 0)
        return std::nullopt;
    return pcm;
}

} // namespace

QtSpeechAudioInput::QtSpeechAudioInput(QObject* parent)
    : QObject(parent)
{
}

QtSpeechAudioInput::~QtSpeechAudioInput()
{
    stop();
}

tl::expected<void, QString> QtSpeechAudioInput::start(PcmSink sink)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return tl::unexpected(QStringLiteral("No audio input device is available."));
    QAudioFormat format = speechCaptureFormat();
    // A preferred format of 48000 Hz stereo float, for example, gives frames of 2 * 4 = 8 bytes
    // and a step of 48000 / 16000 = 3: one output sample for every three frames.
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    const std::optional<SpeechPcmFormat> pcm = speechPcmFormatOf(format);
    if (!pcm)
        return tl::unexpected(QStringLiteral("The audio input device uses an unsupported format."));
    m_source = std::make_unique<QAudioSource>(device, format);
    m_converter = std::make_unique<SpeechPcmConverter>(*pcm);
    m_sink = std::move(sink);
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        // Read before stop(), which destroys the source that holds the error.
        const QAudio::Error error = m_source->error();
        stop();
        return tl::unexpected(error == QAudio::OpenError ? QStringLiteral("The audio input device could not be opened.")
                                                         : QStringLiteral("The audio input device did not start."));
    }
    connect(m_device, &QIODevice::readyRead, this, &QtSpeechAudioInput::readAvailable);
    return {};
}

void QtSpeechAudioInput::readAvailable()
{
    if (!m_device || !m_converter || !m_sink)
        return;
    const QByteArray pcm = m_converter->convert(m_device->readAll());
    // Empty when the bytes so far do not fill a frame: 3 bytes of 16-bit stereo wait in the
    // converter for the fourth.
    if (!pcm.isEmpty())
        m_sink(pcm);
}

void QtSpeechAudioInput::stop()
{
    // Disconnected first, so that no readyRead reaches readAvailable() during the teardown. The
    // device belongs to the source and goes with it below.
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    if (m_source)
        m_source->stop();
    m_device = nullptr;
    m_source.reset();
    m_converter.reset();
    m_sink = nullptr;
}

bool QtSpeechAudioInput::isRunning() const
{
    // An idle or suspended source still counts as running.
    return m_source && m_source->state() != QAudio::StoppedState;
}
