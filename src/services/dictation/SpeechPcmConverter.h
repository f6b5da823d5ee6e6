#pragma once

#include <QByteArray>

// The layout of captured audio: interleaved frames of `channels` little-endian samples.
struct SpeechPcmFormat {
    enum class Sample { UInt8, Int16, Int32, Float };
    int sampleRate = 16000;
    int channels = 1;
    Sample sample = Sample::Int16;

    int bytesPerSample() const;
};

// Turns captured audio of any format the microphone delivers into the recogniser's
// 16 kHz mono signed 16-bit samples: channels averaged, samples scaled, rate changed by
// linear interpolation. Keeps what it needs between pieces, so a stream converts the
// same however it is cut. Linear in the input.
class SpeechPcmConverter {
public:
    static constexpr int kTargetRate = 16000;

    explicit SpeechPcmConverter(const SpeechPcmFormat& input);
    // The samples `bytes` convert to; an incomplete frame at the end waits for the next.
    QByteArray convert(const QByteArray& bytes);

private:
    float sampleAt(const char* frame, int channel) const;

    SpeechPcmFormat m_format;
    int m_frameBytes = 0;
    QByteArray m_pending;   // bytes of an incomplete frame
    double m_step = 1.0;    // input frames per output sample
    double m_position = 0;  // of the next output sample, in input frames after m_previous
    float m_previous = 0;   // the last input frame of the piece before
    bool m_hasPrevious = false;
};
