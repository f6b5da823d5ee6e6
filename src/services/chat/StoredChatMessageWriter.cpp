#include "services/chat/StoredChatMessageWriter.h"

#include "models/RecordJson.h"
#include "platform/DateCodec.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace StoredChatMessageWriter {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

char* writeUnicodeEscape(char* out, char16_t u)
{
    *out++ = '\\';
    *out++ = 'u';
    *out++ = kHexDigits[(u >> 12) & 0xF];
    *out++ = kHexDigits[(u >> 8) & 0xF];
    *out++ = kHexDigits[(u >> 4) & 0xF];
    *out++ = kHexDigits[u & 0xF];
    return out;
}

// A JSON string as the compact document writes it: quote, backslash and the control
// characters escaped (the usual short forms, else \u00xx), every other character as
// UTF-8, and a lone surrogate as \uxxxx.
void appendString(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 2 + 6 * text.size()); // the widest form of a unit is "\uxxxx"
    char* cursor = out.data() + start;
    *cursor++ = '"';
    const char16_t* d = text.utf16();
    const char16_t* const end = d + text.size();
    while (d != end) {
        const char16_t u = *d++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                *cursor++ = char(u);
                continue;
            }
            switch (u) {
            case u'"': *cursor++ = '\\'; *cursor++ = '"'; break;
            case u'\\': *cursor++ = '\\'; *cursor++ = '\\'; break;
            case u'\b': *cursor++ = '\\'; *cursor++ = 'b'; break;
            case u'\f': *cursor++ = '\\'; *cursor++ = 'f'; break;
            case u'\n': *cursor++ = '\\'; *cursor++ = 'n'; break;
            case u'\r': *cursor++ = '\\'; *cursor++ = 'r'; break;
            case u'\t': *cursor++ = '\\'; *cursor++ = 't'; break;
            default: cursor = writeUnicodeEscape(cursor, u); break;
            }
        } else if (u < 0x800) {
            *cursor++ = char(0xC0 | (u >> 6));
            *cursor++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *cursor++ = char(0xE0 | (u >> 12));
            *cursor++ = char(0x80 | ((u >> 6) & 0x3F));
            *cursor++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && d != end && QChar::isLowSurrogate(*d)) {
            const char32_t c = QChar::surrogateToUcs4(u, *d++);
            *cursor++ = char(0xF0 | (c >> 18));
            *cursor++ = char(0x80 | ((c >> 12) & 0x3F));
            *cursor++ = char(0x80 | ((c >> 6) & 0x3F));
            *cursor++ = char(0x80 | (c & 0x3F));
        } else {
            cursor = writeUnicodeEscape(cursor, u);
        }
    }
    *cursor++ = '"';
    out.resize(cursor - out.constData());
}

// A number as the compact document writes it: a whole number that a double holds
// exactly as an integer, any other as the shortest text that reads back the same.
void appendNumber(QByteArray& out, double value)
{
    if (!std::isfinite(value))
        out += "null";
    else if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        out += QByteArray::number(qint64(value));
    else
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

bool hasOnlyCommonKeys(const StoredChatMessage& m)
{
    return !m.canvasPath && !m.mediaPath && !m.planChoice && !m.planChoiceResolved && !m.planChoiceSelectionLabel
           && !m.workItemKind && !m.workItemLabel && !m.workItemPath && !m.workItemDetail && !m.appWritten
           && !m.failure && !m.jobID;
}

// The object's keys in the order the document writes them (by name).
void appendCommon(QByteArray& out, const StoredChatMessage& m)
{
    out += "{\"attachmentPaths\":[";
    for (qsizetype i = 0; i < m.attachmentPaths.size(); ++i) {
        if (i > 0)
            out += ',';
        appendString(out, m.attachmentPaths.at(i));
    }
    out += "],\"date\":";
    appendNumber(out, DateCodec::writeReferenceSeconds(m.date, m.dateAsStored));
    out += ",\"id\":";
    appendString(out, RecordJson::uuidText(m.id));
    out += ",\"role\":";
    appendString(out, m.role);
    out += ",\"text\":";
    appendString(out, m.text);
    out += '}';
}

} // namespace

QByteArray compactArray(const QList<StoredChatMessage>& messages)
{
    qsizetype estimate = 2;
    for (const StoredChatMessage& message : messages)
        estimate += message.text.size() + 160;
    QByteArray out;
    out.reserve(estimate);
    out += '[';
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i > 0)
            out += ',';
        const StoredChatMessage& message = messages.at(i);
        if (hasOnlyCommonKeys(message))
            appendCommon(out, message);
        else
            out += QJsonDocument(message.toJson()).toJson(QJsonDocument::Compact);
    }
    out += ']';
    return out;
}

} // namespace StoredChatMessageWriter
