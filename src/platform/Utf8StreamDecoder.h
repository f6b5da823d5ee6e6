#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

// Decodes a byte stream that arrives in pieces as UTF-8. A character split between two
// pieces comes out whole with the later piece; invalid bytes become U+FFFD, and so does
// a sequence still cut off when the stream ends.
class Utf8StreamDecoder {
public:
    QString decode(const QByteArray& bytes);
    // The text still owed at the end of the stream: a replacement character for a
    // sequence that never completed, else nothing.
    QString finish();
    // Whether any bytes so far were not UTF-8 (a cut-off end counts once finish() saw it).
    bool hadInvalidBytes() const { return m_decoder.hasError() || m_cutOff; }

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QByteArray m_tail; // the last bytes seen, to tell a cut-off sequence at the end
    bool m_cutOff = false;
};
