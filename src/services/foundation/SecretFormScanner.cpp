/*
 * Replaces the secrets in a text, finding them through an index built once from a table of forms.
 * The constructor files each keyword under its first two characters, with a bit set of possible
 * third characters as a quick filter. mask() then walks the text once: the index picks candidate
 * forms, startsRight() checks what stands before the keyword, and tryForm() runs the form's own
 * matcher. Hits are only collected during the walk and are sorted, merged and replaced at the end.
 * What changes during a walk lives in a Reading made for that call, not in the scanner.
 */
#include "services/foundation/SecretFormScanner.h"

#include "services/foundation/RedactionPass.h"

#include <algorithm>
#include <utility>

namespace {

char16_t scannerLowered(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Lower case as a caseless expression compares ASCII letters: KELVIN SIGN is "k" and the
// long s is "s" to it (its other characters with more than one other case are not ASCII).
char16_t scannerFolded(char16_t c)
{
    if (c == 0x212A)
        return u'k';
    if (c == 0x17F)
        return u's';
    return scannerLowered(c);
}

bool scannerWordCharacter(char16_t c)
{
    // ASCII is decided by ranges; beyond it, half of a surrogate pair cannot be classified alone,
    // so it counts as part of a word.
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    const QChar q(c);
    return q.isLetterOrNumber() || q.isMark() || q.isSurrogate();
}

// Digits count as lower case here, so in "oauth2Token" the "2" before "T" lets a nameEnd keyword
// begin at "Token".
bool scannerLower(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool scannerUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

constexpr qsizetype kPairs = 128 * 128;

} // namespace

SecretFormScanner::SecretFormScanner(std::vector<SecretForm> forms)
    : m_forms(std::move(forms)), m_bucketOf(kPairs, 0)
{
    for (int f = 0; f < int(m_forms.size()); ++f) {
        const SecretForm& form = m_forms[size_t(f)];
        // A form without a "secret" group gets 0, the whole match, in place of a negative index.
        m_maskedGroup.push_back(std::max(0, form.whole.groupIndex(QStringLiteral("secret"))));
        if (form.start == SecretForm::Start::lineStart) {
            m_lineStartForms.push_back(f);
            continue;
        }
        for (const QString& keyword : form.keywords) {
            // Two characters are read below to choose the bucket, so a shorter keyword would be
            // read past its end.
            Q_ASSERT(keyword.size() >= 2);
            const QString lowered = form.caseless ? keyword.toLower() : keyword;
            m_keywords.push_back({f, lowered});
            // The pair is lowered even for a case-sensitive keyword, because mask() folds the text
            // before its lookup; case is compared later. "Ab" is filed under "ab", 97 * 128 + 98 =
            // 12514.
            const qsizetype pair = scannerLowered(lowered.at(0).unicode()) * 128 + scannerLowered(lowered.at(1).unicode());
            if (m_bucketOf[size_t(pair)] == 0) {
                m_buckets.emplace_back();
                m_thirdCharacters.push_back({});
                // The size after adding is the index plus one, which leaves 0 to mean that no
                // keyword starts with this pair.
                m_bucketOf[size_t(pair)] = std::uint16_t(m_buckets.size());
            }
            const size_t bucket = m_bucketOf[size_t(pair)] - 1;
            m_buckets[bucket].push_back(int(m_keywords.size()) - 1);
            std::array<std::uint64_t, 2>& third = m_thirdCharacters[bucket];
            if (lowered.size() == 2) {
                // A two-character keyword says nothing about what follows, so its bucket lets
                // every third character through.
                third = {~std::uint64_t(0), ~std::uint64_t(0)};
            } else {
                const char16_t c = scannerLowered(lowered.at(2).unicode());
                // One bit for each ASCII character over two words: for "key", "y" is 121, so bit
                // 57 of word 1 is set. A keyword character beyond ASCII would index past the
                // array.
                third[c >> 6] |= std::uint64_t(1) << (c & 63);
            }
        }
    }
    // mask() stops at the first form that matches, so a bucket has to be in table order; the
    // stable sort keeps one form's keywords in the order they were listed.
    for (std::vector<int>& bucket : m_buckets)
        std::stable_sort(bucket.begin(), bucket.end(),
                         [this](int a, int b) { return m_keywords[size_t(a)].form < m_keywords[size_t(b)].form; });
}

bool SecretFormScanner::startsRight(const SecretForm& form, const char16_t* d, qsizetype at) const
{
    if (at == 0)
        return true;
    const char16_t before = d[at - 1];
    switch (form.start) {
    case SecretForm::Start::anywhere:
    case SecretForm::Start::lineStart:
        return true;
    case SecretForm::Start::wordStart:
        return !scannerWordCharacter(before);
    case SecretForm::Start::nameEnd:
        // The case is taken from the text itself, not from the folded copy: "Key" starts in
        // "apiKey", but "key" does not start in "monkey". "_" is named because it counts as a word
        // character.
        return before == u'_' || before == u'-' || before == u'.' || !scannerWordCharacter(before)
            || (scannerLower(before) && scannerUpper(d[at]));
    }
    return false;
}

// Fills `hit` and returns true, or returns false and may move the form's `blocked` forward so that
// later places are skipped without matching. Every hit ends past `at`, even if the matcher reports
// an earlier end.
bool SecretFormScanner::tryForm(int index, const QString& text, qsizetype at, Reading& reading, Hit& hit) const
{
    const SecretForm& form = m_forms[size_t(index)];
    qsizetype& blocked = reading.blocked[size_t(index)];
    if (blocked > at || (form.mayStartAt && !form.mayStartAt(text, at)))
        return false;
    if (form.find) {
        qsizetype skipTo = 0;
        const std::optional<SecretForm::Found> found = form.find(text, at, reading.memo[size_t(index)], skipTo);
        if (found && found->maskEnd > found->maskStart) {
            hit = {found->maskStart, found->maskEnd, std::max(found->end, at + 1)};
            return true;
        }
        // The larger value is kept, so a finder that leaves `skipTo` at 0 does not reopen text
        // already ruled out.
        blocked = std::max(blocked, skipTo);
        return false;
    }
    const AnchoredPattern::Match m = form.whole.matchAt(text, at);
    const int group = m_maskedGroup[size_t(index)];
    if (m.hasMatch() && m.capturedLength(group) > 0) {
        qsizetype start = m.capturedStart(group);
        qsizetype end = m.capturedEnd(group);
        if (form.keepTrailingPunctuation) {
            // For "hunter2." only "hunter2" is masked, and `accepts` sees it without the dot. A
            // value of nothing but punctuation shrinks to empty and is no hit.
            while (end > start && QStringView(u".,;:!?)").contains(text.at(end - 1)))
                --end;
        }
        if (end > start && (!form.accepts || form.accepts(QStringView(text).mid(start, end - start)))) {
            hit = {start, end, std::max(m.capturedEnd(), at + 1)};
            return true;
        }
        // A later start inside what this match read would find a part of the same run,
        // which the check turns down as well: without this, a long run of one repeated
        // keyword would be read again from each copy.
        blocked = m.capturedEnd();
    }
    if (form.skipLineOnFailure) {
        const qsizetype lineEnd = text.indexOf(u'\n', at);
        // The form may be tried again from the line break on, or not at all when this is the last
        // line.
        blocked = lineEnd < 0 ? text.size() : lineEnd;
    }
    return false;
}

QString SecretFormScanner::mask(const QString& text, QStringView replacement) const
{
    const char16_t* d = QStringView(text).utf16();
    const qsizetype n = text.size();
    Reading reading{std::vector<qsizetype>(m_forms.size(), 0),
                    std::vector<qsizetype>(m_forms.size(), SecretForm::kNoMemo)};
    std::vector<std::pair<qsizetype, qsizetype>> masked; // start and end of each part, as found
    std::vector<Hit> ahead; // found by forms whose secret lies ahead, not yet reached
    qsizetype readUntil = 0; // before it, what another form matched: only forms found inside others
    for (qsizetype i = 0; i < n; ++i) {
        for (auto h = ahead.begin(); h != ahead.end();) {
            // Once the walk reaches a secret found earlier, its range closes to ordinary forms;
            // until then they could still match the text before it.
            if (i >= h->maskStart) {
                readUntil = std::max(readUntil, h->end);
                h = ahead.erase(h);
            } else {
                ++h;
            }
        }
        const bool inside = i < readUntil;
        Hit hit{};
        int foundForm = -1;
        // Line-start forms go first, and a hit from one skips the keyword lookup at this place.
        if (!inside && (i == 0 || d[i - 1] == u'\n')) {
            for (const int f : m_lineStartForms) {
                if (tryForm(f, text, i, reading, hit)) {
                    foundForm = f;
                    break;
                }
            }
        }
        const char16_t c = scannerFolded(d[i]);
        // On the last character 0x80 stands in for the missing one and fails the test below, as no
        // keyword is that short.
        const char16_t second = i + 1 < n ? scannerFolded(d[i + 1]) : char16_t(0x80);
        if (foundForm < 0 && c < 0x80 && second < 0x80) {
            const std::uint16_t bucket = m_bucketOf[size_t(c * 128 + second)];
            const char16_t third = i + 2 < n ? scannerFolded(d[i + 2]) : char16_t(0);
            // A third character beyond ASCII passes unchecked, since the bit set does not cover it
            // and a two-character keyword may precede it. Past the text's end the 0 passes for
            // two-character keywords.
            if (bucket != 0
                && (third >= 0x80
                    || (m_thirdCharacters[bucket - 1][third >> 6] & (std::uint64_t(1) << (third & 63))) != 0
                    || (m_thirdCharacters[bucket - 1][0] == ~std::uint64_t(0)))) {
                for (const int k : m_buckets[bucket - 1]) {
                    const Keyword& keyword = m_keywords[size_t(k)];
                    const SecretForm& form = m_forms[size_t(keyword.form)];
                    const qsizetype length = keyword.lowered.size();
                    // The length test has to come before the comparison, which reads `length`
                    // characters from here.
                    if ((inside && !form.foundInsideOthers) || i + length > n)
                        continue;
                    bool same = true;
                    for (qsizetype j = 0; same && j < length; ++j) {
                        const char16_t t = form.caseless ? scannerFolded(d[i + j]) : d[i + j];
                        same = t == keyword.lowered.at(j).unicode();
                    }
                    if (!same || !startsRight(form, d, i))
                        continue;
                    if (tryForm(keyword.form, text, i, reading, hit)) {
                        foundForm = keyword.form;
                        break;
                    }
                }
            }
        }
        if (foundForm < 0)
            continue;
        masked.emplace_back(hit.maskStart, hit.maskEnd);
        // A form's matches never overlap each other.
        qsizetype& blocked = reading.blocked[size_t(foundForm)];
        // This holds for a secret lying ahead too: the same form is not tried again between its
        // keyword and that secret's end.
        blocked = std::max(blocked, hit.end);
        // With a keyword at 0 and its secret at 20 to 26, the walk goes on at 1 for the other
        // forms, and `readUntil` becomes 26 only when it reaches 20.
        if (m_forms[size_t(foundForm)].secretLiesAhead && hit.maskStart > i)
            ahead.push_back(hit);
        else
            readUntil = std::max(readUntil, hit.end);
    }
    if (masked.empty())
        return text;
    // Parts found ahead come before those found after them: in order, and overlapping
    // parts as one.
    std::stable_sort(masked.begin(), masked.end());
    QString result;
    result.reserve(n);
    qsizetype copied = 0;
    for (qsizetype p = 0; p < qsizetype(masked.size()); ++p) {
        const qsizetype start = std::max(copied, masked[size_t(p)].first);
        qsizetype end = masked[size_t(p)].second;
        // Parts 4-10 and 8-14 become one replacement for 4-14; a part starting at exactly 14 only
        // touches it and gets its own.
        while (p + 1 < qsizetype(masked.size()) && masked[size_t(p) + 1].first < end)
            end = std::max(end, masked[size_t(++p)].second);
        if (end <= start)
            continue;
        result.append(QStringView(text).mid(copied, start - copied));
        result.append(replacement);
        copied = end;
    }
    // Whatever follows the last masked part is copied unchanged.
    result.append(QStringView(text).mid(copied));
    return result;
}
