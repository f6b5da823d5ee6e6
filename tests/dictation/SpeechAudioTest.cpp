#include "services/dictation/PocketSphinxRecognizer.h"
#include "services/dictation/SpeechPcmConverter.h"

#include "platform/PlatformPaths.h"
#include "platform/WorkPool.h"
#include "support/TestHome.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>

namespace {

SpeechPcmFormat formatOf(int rate, int channels, SpeechPcmFormat::Sample sample)
{
    return SpeechPcmFormat{rate, channels, sample};
}

QList<qint16> samplesOf(const QByteArray& pcm)
{
    QList<qint16> samples;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        samples.append(qFromLittleEndian<qint16>(pcm.constData() + i));
    return samples;
}

// `seconds` of a sine at `hertz`, as 48 kHz stereo floats (the left and right equal).
QByteArray stereoFloatSine(double seconds, double hertz)
{
    QByteArray bytes;
    const int frames = int(seconds * 48000);
    for (int i = 0; i < frames; ++i) {
        const float value = float(0.5 * std::sin(2 * M_PI * hertz * i / 48000.0));
        char sample[4];
        qToLittleEndian(value, sample);
        bytes.append(sample, 4).append(sample, 4);
    }
    return bytes;
}

// The samples and rate of a 16-bit mono WAV file.
struct Wav {
    int rate = 0;
    QByteArray pcm;
};
Wav readWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Wav wav;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "fmt ")
            wav.rate = int(qFromLittleEndian<quint32>(bytes.constData() + at + 12));
        if (id == "data") {
            wav.pcm = bytes.mid(at + 8, qsizetype(size));
            break;
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return wav;
}

} // namespace

TEST(SpeechPcmConverter, TheRecognizersFormatPassesUnchanged)
{
    QByteArray pcm;
    for (qint16 v : {0, 1000, -1000, 32767, -32767}) {
        char s[2];
        qToLittleEndian(v, s);
        pcm.append(s, 2);
    }
    SpeechPcmConverter converter(SpeechPcmFormat{});
    EXPECT_EQ(converter.convert(pcm), pcm);
}

TEST(SpeechPcmConverter, StereoFloatAt48kBecomesMono16kHowEverItIsCut)
{
    const SpeechPcmFormat format = formatOf(48000, 2, SpeechPcmFormat::Sample::Float);
    const QByteArray input = stereoFloatSine(0.5, 440);

    SpeechPcmConverter whole(format);
    const QByteArray once = whole.convert(input);
    EXPECT_NEAR(once.size() / 2, 8000, 1);

    // Pieces that split frames and samples convert to the same stream.
    SpeechPcmConverter pieces(format);
    QByteArray cut;
    for (qsizetype at = 0; at < input.size(); at += 1021)
        cut += pieces.convert(input.mid(at, 1021));
    EXPECT_EQ(cut, once);

    // The tone keeps its level: a 0.5 sine peaks near 16384.
    const QList<qint16> samples = samplesOf(once);
    const qint16 peak = *std::max_element(samples.begin(), samples.end());
    EXPECT_NEAR(peak, 16384, 300);
}

TEST(SpeechPcmConverter, EightBitAndThirtyTwoBitSamplesScale)
{
    SpeechPcmConverter bytes(formatOf(16000, 1, SpeechPcmFormat::Sample::UInt8));
    EXPECT_EQ(samplesOf(bytes.convert(QByteArray("\x80\xC0\x40", 3))), (QList<qint16>{0, 16384, -16384}));

    SpeechPcmConverter ints(formatOf(16000, 1, SpeechPcmFormat::Sample::Int32));
    char s[4];
    qToLittleEndian<qint32>(1 << 30, s);
    EXPECT_EQ(samplesOf(ints.convert(QByteArray(s, 4))), QList<qint16>{16384});
}

TEST(PocketSphinxRecognizer, EnglishOnly)
{
    EXPECT_NE(PocketSphinxRecognizer::forLanguages({}), nullptr);
    EXPECT_NE(PocketSphinxRecognizer::forLanguages({"C"}), nullptr);
    EXPECT_NE(PocketSphinxRecognizer::forLanguages({"en-GB", "de-DE"}), nullptr);
    EXPECT_EQ(PocketSphinxRecognizer::forLanguages({"de-DE", "en-US"}), nullptr);
    EXPECT_FALSE(PocketSphinxRecognizer(QDir::tempPath() + "/no-model-here").isAvailable());
}

// One real recognition run on a spoken phrase (a tone where no speech synthesiser is
// installed): it must load the model, decode and end with a final result. What it
// heard is not checked: the model is small and synthetic speech is hard for it.
TEST(PocketSphinxRecognizer, RunsOnRecordedSpeechAndEndsCleanly)
{
    PocketSphinxRecognizer recognizer;
    ASSERT_TRUE(recognizer.isAvailable()) << "install pocketsphinx-en-us";

    TestHome home;
    QByteArray pcm;
    const QString espeak = Executables::find("espeak-ng");
    const QString wavPath = home.path("phrase.wav");
    if (!espeak.isEmpty() && QProcess::execute(espeak, {"-w", wavPath, "open the project"}) == 0) {
        const Wav wav = readWav(wavPath);
        ASSERT_GT(wav.rate, 0);
        SpeechPcmConverter converter(formatOf(wav.rate, 1, SpeechPcmFormat::Sample::Int16));
        pcm = converter.convert(wav.pcm);
    } else {
        SpeechPcmConverter converter(formatOf(48000, 2, SpeechPcmFormat::Sample::Float));
        pcm = converter.convert(stereoFloatSine(1.0, 300));
    }
    ASSERT_FALSE(pcm.isEmpty());

    std::mutex lock;
    int finals = 0;
    int partialCount = 0;
    std::optional<QString> error;
    auto task = recognizer.startTask([&](std::optional<SpeechRecognizer::Result> result, std::optional<QString> e) {
        std::lock_guard guard(lock);
        if (result)
            (result->isFinal ? finals : partialCount) += 1;
        if (e)
            error = e;
    });
    for (qsizetype at = 0; at < pcm.size(); at += 2048)
        task->appendAudio(pcm.mid(at, 2048));
    task->endAudio();
    const bool ended = QTest::qWaitFor(
        [&] {
            std::lock_guard guard(lock);
            return finals > 0 || error.has_value();
        },
        60000);
    ASSERT_TRUE(ended);
    std::lock_guard guard(lock);
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(finals, 1);
}

// A cancelled task calls back no more, even while its model is still loading.
TEST(PocketSphinxRecognizer, NothingAfterCancel)
{
    PocketSphinxRecognizer recognizer;
    ASSERT_TRUE(recognizer.isAvailable());
    std::atomic<int> calls = 0;
    auto task = recognizer.startTask([&](auto, auto) { ++calls; });
    task->appendAudio(QByteArray(32000, '\0'));
    task->endAudio();
    task->cancel();
    const int atCancel = calls.load();
    task.reset();
    // The decoding loop on the pool ends on the cancel; after it nothing can call back.
    ASSERT_TRUE(WorkPool::pool()->waitForDone(30000));
    EXPECT_EQ(calls.load(), atCancel);
}
