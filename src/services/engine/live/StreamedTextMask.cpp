#include "services/engine/live/StreamedTextMask.h"

#include "services/foundation/SecretRedactor.h"

namespace {

// Armours whose body spans many lines: while one is open its lines stay open too, so
// that the block is masked as a whole once its END line arrives.
bool holdsOpenKeyBlock(QStringView text)
{
    qsizetype begin = -1;
    for (const QStringView start : {QStringView(u"-----BEGIN "), QStringView(u"---- BEGIN "),
                                    QStringView(u"PuTTY-User-Key-File")})
        begin = std::max(begin, text.lastIndexOf(start));
    if (begin < 0)
        return false;
    const QStringView after = text.mid(begin);
    return !after.contains(u"-----END ") && !after.contains(u"---- END ") && !after.contains(u"Private-MAC:");
}

} // namespace

qsizetype StreamedTextMask::settlePoint() const
{
    if (m_open.size() > kOpenLimit)
        return m_open.size();
    // After the line break that leaves kOpenLines complete lines open.
    qsizetype cut = m_open.size();
    for (int breaks = 0; breaks <= kOpenLines; ++breaks) {
        cut = cut == 0 ? -1 : m_open.lastIndexOf(u'\n', cut - 1);
        if (cut < 0)
            return 0;
    }
    ++cut;
    if (holdsOpenKeyBlock(QStringView(m_open).left(cut)))
        return 0;
    return cut;
}

StreamedTextMask::Update StreamedTextMask::append(const QString& piece)
{
    m_open += piece;
    Update update;
    const qsizetype cut = settlePoint();
    if (cut > 0) {
        update.settled = SecretRedactor::redact(m_open.left(cut));
        m_open.remove(0, cut);
    }
    update.open = SecretRedactor::redact(m_open);
    return update;
}
