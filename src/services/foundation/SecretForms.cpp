#include "services/foundation/SecretForms.h"

#include "services/foundation/RedactionPass.h"
#include "services/foundation/SecretFormScanner.h"
#include "services/foundation/SecretPattern.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Start = SecretForm::Start;

// ---- checks of the part to be masked ----

bool formHasDigit(QStringView v)
{
    return std::any_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool formHasLetter(QStringView v)
{
    return std::any_of(v.begin(), v.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

bool hasDigitAndLetter(QStringView v)
{
    return formHasDigit(v) && formHasLetter(v);
}

// A reference to a secret kept elsewhere ($TOKEN, ${{ secrets.X }}, %KEY%, <your-key>,
// {{ vault }}) or a file that holds one (a path) is no secret itself.
bool notPlaceholder(QStringView v)
{
    const QStringView bare = v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') ? v.mid(1) : v;
    if (bare.isEmpty())
        return false;
    const QChar first = bare.front();
    if (first == u'$' || first == u'%' || first == u'<' || first == u'/' || bare.startsWith(u"{{")
        || bare.startsWith(u"~/") || bare.startsWith(u"./"))
        return false;
    return true;
}

// A credential rather than a word: a digit, an upper-case letter after the first
// character, or a length no word has.
bool looksRandom(QStringView v)
{
    if (!notPlaceholder(v))
        return false;
    if (v.size() >= 16 || formHasDigit(v))
        return true;
    return std::any_of(v.begin() + 1, v.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// Bits per character of the value's own character counts.
double entropyPerCharacter(QStringView v)
{
    std::array<int, 128> counts{};
    for (const QChar c : v)
        ++counts[size_t(c.unicode() & 0x7F)];
    double bits = 0;
    for (const int count : counts) {
        if (count == 0)
            continue;
        const double p = double(count) / double(v.size());
        bits -= p * std::log2(p);
    }
    return bits;
}

// A long random value: letters and digits mixed, and as varied as a key (an English
// word or a name of the same length is far less so).
bool highEntropy(QStringView v)
{
    return v.size() >= 16 && notPlaceholder(v) && hasDigitAndLetter(v) && entropyPerCharacter(v) >= 3.0;
}

// Words that follow "the password is" in prose about passwords rather than in a
// sentence that tells one.
bool notProseWord(QStringView v)
{
    static const QStringList words = QStringLiteral(
        "a an the not no none null nil empty blank missing required optional incorrect correct wrong invalid valid "
        "expired revoked set unset stored saved changed reset updated hidden masked redacted shown visible needed "
        "necessary too very also still now just being been in on at for of to from with by and or but your my our "
        "their its his her this that these those same different sensitive case-sensitive secret secure insecure "
        "weak strong long short ok okay fine good bad here there below above following encrypted generated provided "
        "configured available unavailable unknown right new old default true false yes what which where when how "
        "used using stolen leaked compromised known unique random safe unsafe only never always usually all any "
        "mandatory accepted rejected sent ready pending active inactive disabled enabled included attached out "
        "up off over gone lost safe")
                                           .split(u' ');
    QStringView bare = v;
    if (bare.size() >= 2 && QStringView(u"\"'`").contains(bare.front()))
        bare = bare.mid(1, bare.size() - 2);
    return !bare.isEmpty() && !words.contains(bare.toString().toLower());
}

// A .pgpass line has four colons in its first word; most lines have none.
bool fourColonsAhead(QStringView text, qsizetype at)
{
    int colons = 0;
    for (qsizetype i = at; i < text.size() && colons < 4; ++i) {
        const QChar c = text.at(i);
        if (c == u':')
            ++colons;
        else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            return false;
    }
    return colons == 4;
}

// Airtable's tokens: "pat", fourteen letters or digits and a dot ("path" is none).
bool dotAfterFourteen(QStringView text, qsizetype at)
{
    return at + 17 < text.size() && text.at(at + 17) == u'.';
}

// Basic credentials are "user:password" in base64: what does not decode to printable
// text with a colon is a word after "Basic", not a secret.
bool basicCredentials(QStringView v)
{
    const QByteArray latin1 = v.toLatin1();
    if (latin1.size() % 4 != 0)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !decoded.decoded.contains(':'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(decoded.decoded);
    return !utf8.hasError()
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// After a scheme word in another case than "Bearer" (which the phrase rules mask whatever
// follows it): a token, not the word of a sentence ("the bearer of", "bearer tokens").
bool bearerToken(QStringView v)
{
    return v.size() >= 8 && looksRandom(v);
}

// A key's prefix begins a word, as the scanner's word start and as the phrase rules'
// ICU word start (which steps back over marks and format characters) both say.
bool keyStart(QStringView text, qsizetype at)
{
    const auto word = [](QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_' || c.isSurrogate(); };
    if (at == 0 || !word(text.at(at - 1)))
        return true;
    qsizetype before = at;
    while (before > 0 && (text.at(before - 1).isMark() || text.at(before - 1).category() == QChar::Other_Format))
        --before;
    return before < at && (before == 0 || !word(text.at(before - 1)));
}

// Anthropic's and OpenAI's project keys ("sk-ant-", "sk-proj-") are keys whatever
// they hold; other "sk-<kind>-" values must mix letters and digits.
bool providerKey(QStringView v)
{
    return v.startsWith(u"sk-ant-") || v.startsWith(u"sk-proj-") || hasDigitAndLetter(v);
}

// The keyword must be the last part of a name ("GITHUB_TOKEN", "token", "accessToken"),
// not the end of a longer word ("mytoken", "mytokén").
bool endsName(QStringView text, qsizetype keyword)
{
    if (keyword == 0 || text.at(keyword - 1) == u'_')
        return true;
    const char16_t previous = text.at(keyword - 1).unicode();
    const char16_t first = text.at(keyword).unicode();
    if (((previous >= u'a' && previous <= u'z') || (previous >= u'0' && previous <= u'9')) && first >= u'A'
        && first <= u'Z')
        return true;
    if (previous < 0x80) {
        const bool wordCharacter = (previous >= u'a' && previous <= u'z') || (previous >= u'A' && previous <= u'Z')
            || (previous >= u'0' && previous <= u'9');
        return !wordCharacter;
    }
    const QChar before = text.at(keyword - 1);
    return !before.isLetterOrNumber() && !before.isMark() && before.category() != QChar::Other_Format;
}

// A command's keyword (mysql, curl) as a word: not the end of a longer ASCII word.
bool commandStart(const QString& text, qsizetype at)
{
    return RedactionPass::asciiWordStart(text, at) != false;
}

bool endsCommand(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u';' || c == u'|' || c == u'&';
}

// A value after an assignment or a field name: the replacement itself (so that masking
// twice changes nothing), a quoted text on one line (with escaped quotes), or up to
// white space.
#define FORM_VALUE uR"re((?<secret>\[SECRET_REDACTED\]|"(?:[^"\\\r\n]|\\.)++"|'[^'\r\n]++'|{S}++))re"

// mysql … -p<password>: "-p" glued to its value, as its own argument, later in the same
// command. A command without one is read once: later "mysql" words in it are skipped.
std::optional<SecretForm::Found> mysqlPassword(const QString& t, qsizetype at, qsizetype&, qsizetype& skipTo)
{
    static const AnchoredPattern dashPValue = SecretPattern::anchored(u"-p" FORM_VALUE);
    if (!commandStart(t, at))
        return std::nullopt;
    for (qsizetype i = at + 5; i < t.size(); ++i) {
        if (endsCommand(t.at(i))) {
            skipTo = i;
            return std::nullopt;
        }
        if (t.at(i) != u'-' || !t.at(i - 1).isSpace() || i + 2 >= t.size() || t.at(i + 1) != u'p'
            || t.at(i + 2).isSpace())
            continue;
        const AnchoredPattern::Match m = dashPValue.matchAt(t, i);
        if (m.hasMatch())
            return SecretForm::Found{m.capturedStart(1), m.capturedEnd(1), m.capturedEnd()};
    }
    skipTo = t.size();
    return std::nullopt;
}

// curl … -u user:password, --user user:password: the password only; a user alone (curl
// then asks for the password) stays. A command without one is read once.
std::optional<SecretForm::Found> curlPassword(const QString& t, qsizetype at, qsizetype&, qsizetype& skipTo)
{
    static const AnchoredPattern curlUser = SecretPattern::anchored(
        u"(?:-u|--user(?=[ \\t=]))[ \\t=]*+"
        u"(?|'[^':\\n\\r]*+:([^'\\n\\r]++)'|\"[^\":\\n\\r]*+:([^\"\\n\\r]++)\""
        u"|[^\\p{White_Space}'\";|&:]*+:([^\\p{White_Space};|&]++))");
    const qsizetype after = at + 4;
    if (!commandStart(t, at) || after >= t.size() || !t.at(after).isSpace())
        return std::nullopt;
    for (qsizetype i = after; i < t.size(); ++i) {
        if (endsCommand(t.at(i))) {
            skipTo = i;
            return std::nullopt;
        }
        if (t.at(i) != u'-' || !t.at(i - 1).isSpace())
            continue;
        const AnchoredPattern::Match m = curlUser.matchAt(t, i);
        if (m.hasMatch())
            return SecretForm::Found{m.capturedStart(1), m.capturedEnd(1), m.capturedEnd()};
    }
    skipTo = t.size();
    return std::nullopt;
}

bool isBase64Url(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
}

// A JSON Web Token: a header and a claims part in base64url, the header beginning '{"'
// ("eyJ"), and the signature. A token's run of base64url characters is read once: when
// no token begins at its first "eyJ", none begins at a later one in the same run (it
// ends at the same place).
std::optional<SecretForm::Found> jsonWebToken(const QString& t, qsizetype at, qsizetype&, qsizetype& skipTo)
{
    static const AnchoredPattern jwt =
        SecretPattern::anchored(u"{<b}eyJ[A-Za-z0-9_-]{10,}+\\.[A-Za-z0-9_-]{10,}+\\.[A-Za-z0-9_-]*+");
    if (RedactionPass::asciiWordStart(t, at) == false)
        return std::nullopt;
    const AnchoredPattern::Match m = jwt.matchAt(t, at);
    if (m.hasMatch())
        return SecretForm::Found{at, m.capturedEnd(), m.capturedEnd()};
    qsizetype runEnd = at + 3;
    while (runEnd < t.size() && isBase64Url(t.at(runEnd)))
        ++runEnd;
    skipTo = runEnd;
    return std::nullopt;
}

bool isBase64OrSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/'
        || u == u'=' || c.isSpace();
}

// The body of a PEM private key, between its BEGIN and END lines (which stay); a body
// cut off before its END line up to the end of its base64 lines. Certificates and public
// keys are no secret and stay whole. PGP's "PRIVATE KEY BLOCK", the SSH2 armour with four
// dashes and spaces, and OpenVPN's static key are the same kind of block. The END line is
// looked for once per text and again only after the last one found has been passed
// (`memo` holds where it begins, -1 for none), so many BEGIN lines cost one reading.
std::optional<SecretForm::Found> privateKeyBody(const QString& t, qsizetype at, qsizetype& memo, qsizetype& skipTo)
{
    static const AnchoredPattern begin =
        SecretPattern::anchored(u"-----BEGIN (?:(?!PRIVATE )[A-Z0-9]++ )*+PRIVATE KEY(?: BLOCK)?+-----"
                                u"|---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----"
                                u"|-----BEGIN OpenVPN Static key V1-----");
    static const QRegularExpression end =
        SecretPattern::compile(u"-----END (?:(?!PRIVATE )[A-Z0-9]++ )*+PRIVATE KEY(?: BLOCK)?+-----"
                               u"|---- END SSH2 ENCRYPTED PRIVATE KEY ----"
                               u"|-----END OpenVPN Static key V1-----");
    const AnchoredPattern::Match line = begin.matchAt(t, at);
    if (!line.hasMatch())
        return std::nullopt;
    const qsizetype lineEnd = line.capturedEnd();
    if (memo == SecretForm::kNoMemo || (memo >= 0 && memo < lineEnd)) {
        const QRegularExpressionMatch found =
            end.match(t, lineEnd, QRegularExpression::NormalMatch, RedactionPass::kMatchOptions);
        memo = found.hasMatch() ? found.capturedStart() : -1;
    }
    qsizetype bodyEnd = memo;
    if (bodyEnd < 0) {
        bodyEnd = lineEnd;
        while (bodyEnd < t.size() && isBase64OrSpace(t.at(bodyEnd)))
            ++bodyEnd;
    }
    qsizetype start = lineEnd;
    while (start < bodyEnd && t.at(start).isSpace())
        ++start;
    qsizetype last = bodyEnd;
    while (last > start && t.at(last - 1).isSpace())
        --last;
    if (start == last) {
        skipTo = bodyEnd;
        return std::nullopt;
    }
    return SecretForm::Found{start, last, bodyEnd};
}

// ---- the table ----

// "a|{b,c}{,_}d" is "a", "bd", "b_d", "cd" and "c_d": the keywords of a form spelled out
// whole, so that the scanner rules out a place by comparing letters, not by trying the
// expression there.
QStringList expandedKeywords(const QString& pattern)
{
    QStringList all;
    for (const QString& alternative : pattern.split(u'|', Qt::SkipEmptyParts)) {
        QStringList words{QString()};
        qsizetype i = 0;
        while (i < alternative.size()) {
            QStringList choices;
            if (alternative.at(i) == u'{') {
                const qsizetype close = alternative.indexOf(u'}', i);
                choices = alternative.mid(i + 1, close - i - 1).split(u',');
                i = close + 1;
            } else {
                const qsizetype open = alternative.indexOf(u'{', i);
                const qsizetype end = open < 0 ? alternative.size() : open;
                choices = {alternative.mid(i, end - i)};
                i = end;
            }
            QStringList next;
            for (const QString& word : words) {
                for (const QString& choice : choices)
                    next.append(word + choice);
            }
            words = next;
        }
        all.append(words);
    }
    return all;
}

struct FormRow {
    const char* keywords; // separated by "|"; see expandedKeywords
    bool caseless;
    Start start;
    const char16_t* pattern = nullptr;
    bool (*accepts)(QStringView) = nullptr;
    bool skipLineOnFailure = false;
    bool keepTrailingPunctuation = false;
    bool (*mayStartAt)(QStringView, qsizetype) = nullptr;
    decltype(SecretForm::find) find = nullptr; // in place of `pattern`, which is then none
    bool secretLiesAhead = false;
    bool foundInsideOthers = false;
};

#define FORM_ASSIGN uR"re(["']?+[ \t]*+[:=][ \t]*+)re"
// "user<separator>password" as one argument, bare or quoted (chpasswd's "user:password",
// Samba's DOMAIN\user%password): the password.
#define FORM_USER_AND_PASSWORD(separator)                                       \
    u"(?|\"[^\"" separator u"\\r\\n]++" separator u"(?<secret>[^\"\\r\\n]++)\"" \
    u"|'[^'" separator u"\\r\\n]++" separator u"(?<secret>[^'\\r\\n]++)'"       \
    u"|[^\\s\"'|;&" separator u"]++" separator u"(?<secret>[^\\s\"'|;&]++))"
// A cookie's value, up to the next attribute.
#define FORM_COOKIE uR"re(=(?<secret>[^;\s"',&]{8,}+))re"

std::vector<SecretForm> buildForms()
{
    const FormRow rows[] = {
        // ---- the forms pasted every day: first where another begins at the same place,
        // and found also inside what another form read over ----
        // Where "{<b}" begins a pattern, the form begins a word as the phrase rules' "\b"
        // says it.
        {.keywords = "AIza", .caseless = false, .start = Start::anywhere,
         .pattern = uR"re({<b}AIza[0-9A-Za-z_-]{35,}+)re", .foundInsideOthers = true},
        {.keywords = "ghp_|gho_|ghu_|ghs_|ghr_|github_pat_", .caseless = false, .start = Start::anywhere,
         .pattern = uR"re({<b}(?:gh[pousr]_[A-Za-z0-9]{36,}+|github_pat_[A-Za-z0-9_]{22,}+))re",
         .foundInsideOthers = true},
        // NAME_API_KEY=…, NAME_TOKEN: "…", MY_SECRET='…': the value only, the name stays.
        {.keywords = "api|token|secret|access_key|passw", .caseless = true, .start = Start::anywhere,
         .pattern = uR"re((?i)(?:api_?key|token|secret(?:_access)?(?:_key)?|access_key|password|passwd)["']?[ \t]*+[:=][ \t]*+)re" FORM_VALUE,
         .mayStartAt = endsName, .foundInsideOthers = true},
        // https://host/path?key=…&access_token=…: the value only.
        {.keywords = "{?,&}{a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,0,1,2,3,4,5,6,7,8,9}",
         .caseless = true, .start = Start::anywhere,
         .pattern = uR"re((?i)[?&](?:(?:[a-z0-9]++[_-])*+(?:key|token|secret)|apikey|password|passwd|pwd|sig|signature)=(?<secret>[^&#\p{White_Space}]++))re",
         .foundInsideOthers = true},
        // scheme://user:password@host: the password only.
        {.keywords = "://", .caseless = false, .start = Start::anywhere,
         .pattern = uR"re(://[^/:@\p{White_Space}]*+:(?<secret>[^/@\p{White_Space}]++)@)re", .foundInsideOthers = true},
        {.keywords = "mysql", .caseless = true, .start = Start::anywhere, .find = mysqlPassword,
         .secretLiesAhead = true, .foundInsideOthers = true},
        // Hugging Face access tokens ("hf_hub" and other names with "_" after it are none).
        {.keywords = "hf_", .caseless = false, .start = Start::anywhere,
         .pattern = uR"re({<b}hf_[A-Za-z0-9]{30,}+)re", .foundInsideOthers = true},
        // Groq keys, also where no name introduces them.
        {.keywords = "gsk_", .caseless = false, .start = Start::anywhere,
         .pattern = uR"re({<b}gsk_[A-Za-z0-9]{20,}+)re", .foundInsideOthers = true},
        // PGPASSWORD=… in front of psql: the value only (the name is one word, so the
        // NAME_PASSWORD form does not reach it).
        {.keywords = "pgpassword", .caseless = true, .start = Start::anywhere,
         .pattern = uR"re((?i){<b}pgpassword["']?[ \t]*+[:=][ \t]*+)re" FORM_VALUE, .foundInsideOthers = true},
        {.keywords = "eyJ", .caseless = false, .start = Start::anywhere, .find = jsonWebToken,
         .foundInsideOthers = true},
        // "Basic" and credentials in base64, when they decode to "user:password" ("Basic
        // auth is off" stays).
        {.keywords = "basic", .caseless = true, .start = Start::anywhere,
         .pattern = uR"re((?i){<b}basic{s}++(?<secret>[A-Za-z0-9+/]{4,}+={0,2}+)(?![A-Za-z0-9+/=_-]))re",
         .accepts = basicCredentials, .foundInsideOthers = true},
        {.keywords = "curl", .caseless = false, .start = Start::anywhere, .find = curlPassword,
         .secretLiesAhead = true, .foundInsideOthers = true},
        // echo <password> | sudo -S …: the echoed password.
        {.keywords = "echo", .caseless = false, .start = Start::anywhere,
         .pattern = uR"re({<b}echo[ \t]++(?:-[neE]++[ \t]++)?+(?<secret>"[^"\n\r]*+"|'[^'\n\r]*+'|[^\p{White_Space}|;&'"]++)[ \t]*+\|[ \t]*+sudo)re"
                    uR"re((?=(?:[ \t]++-[A-Za-z]++)*?[ \t]++(?:-[A-RT-Za-z]*+S[A-Za-z]*+|--stdin)(?!{S})))re",
         .foundInsideOthers = true},
        {.keywords = "-----BEGIN|---- BEGIN", .caseless = false, .start = Start::anywhere, .find = privateKeyBody,
         .foundInsideOthers = true},
        // ---- model providers ----
        // OpenAI project, service-account and admin keys, Anthropic keys, OpenRouter's
        // "sk-or-v1-": "sk-", a lower-case kind, "-" and the key.
        {.keywords = "sk-", .caseless = false, .start = Start::anywhere,
         .pattern = uR"re(sk-[a-z]{2,8}+-[A-Za-z0-9_-]{20,}+)re", .accepts = providerKey, .mayStartAt = keyStart,
         .foundInsideOthers = true},
        {"pplx-", false, Start::wordStart, uR"re(pplx-[A-Za-z0-9]{32,}+)re"},
        {"xai-", false, Start::wordStart, uR"re(xai-[A-Za-z0-9]{48,}+)re"},
        {"r8_", false, Start::wordStart, uR"re(r8_[A-Za-z0-9]{30,}+)re"},
        {"nvapi-", false, Start::wordStart, uR"re(nvapi-[A-Za-z0-9_-]{40,}+)re"},
        {"api_org_", false, Start::wordStart, uR"re(api_org_[A-Za-z0-9]{30,}+)re"},
        {"lsv2_", false, Start::wordStart, uR"re(lsv2_(?:pt|sk)_[a-f0-9]{32}_[a-f0-9]{10})re"},
        {"esecret_", false, Start::wordStart, uR"re(esecret_[A-Za-z0-9]{20,}+)re"},
        // ---- cloud providers ----
        {"AKIA|ASIA|ABIA|ACCA|AGPA|AIDA|AIPA|ANPA|ANVA|APKA|AROA|ASCA", false,
         Start::wordStart, uR"re(A(?:KIA|SIA|BIA|CCA|GPA|IDA|IPA|NPA|NVA|PKA|ROA|SCA)[A-Z0-9]{16}(?![A-Za-z0-9]))re"},
        {"ya29.", false, Start::wordStart, uR"re(ya29\.[A-Za-z0-9_-]{20,}+)re"},
        {"GOCSPX-", false, Start::wordStart, uR"re(GOCSPX-[A-Za-z0-9_-]{24,}+)re"},
        {"1//0", false, Start::wordStart, uR"re(1//0[A-Za-z0-9_-]{30,}+)re"},
        {"dop_v1_|doo_v1_|dor_v1_", false, Start::wordStart, uR"re(do[opr]_v1_[a-f0-9]{64})re"},
        {"LTAI", false, Start::wordStart, uR"re(LTAI[A-Za-z0-9]{12,20}+(?![A-Za-z0-9]))re"},
        {"HRKU-", false, Start::wordStart, uR"re(HRKU-[A-Za-z0-9_-]{30,}+)re"},
        {"sbp_", false, Start::wordStart, uR"re(sbp_[a-f0-9]{40})re"},
        {"sb_secret_", false, Start::wordStart, uR"re(sb_secret_[A-Za-z0-9_-]{20,}+)re"},
        {"nfp_", false, Start::wordStart, uR"re(nfp_[A-Za-z0-9]{36,}+)re"},
        {"fo1_", false, Start::wordStart, uR"re(fo1_[A-Za-z0-9_-]{40,}+)re"},
        {"FlyV1", false, Start::wordStart, uR"re(FlyV1 (?<secret>fm\d_[A-Za-z0-9+/=,_-]{20,}+))re"},
        {"hvs.|hvb.|hvr.", false, Start::wordStart, uR"re(hv[sbr]\.[A-Za-z0-9_-]{24,}+)re"},
        {"pul-", false, Start::wordStart, uR"re(pul-[a-f0-9]{40})re"},
        {"dp.", false, Start::wordStart, uR"re(dp\.(?:pt|st|sa|ct|scim|audit)\.[A-Za-z0-9_-]{40,}+)re"},
        {"dapi", false, Start::wordStart, uR"re(dapi[a-f0-9]{32}(?:-\d)?+(?![A-Za-z0-9]))re"},
        {"tskey-", false, Start::wordStart, uR"re(tskey-(?:auth|api|client|scim|webhook)-[A-Za-z0-9-]{20,}+)re"},
        {"AccountKey|SharedAccess", true, Start::nameEnd,
         uR"re((?i)(?:AccountKey|SharedAccessKey|SharedAccessSignature)[ \t]*+=[ \t]*+(?<secret>[^;\s"']++))re"},
        // ---- payment ----
        {"sk_live_|sk_test_|rk_live_|rk_test_", false, Start::wordStart,
         uR"re([sr]k_(?:live|test)_[A-Za-z0-9]{20,}+)re"},
        {"whsec_", false, Start::wordStart, uR"re(whsec_[A-Za-z0-9+/=]{24,}+)re"},
        {"sq0atp-|sq0csp-", false, Start::wordStart, uR"re(sq0(?:atp|csp)-[A-Za-z0-9_-]{22,}+)re"},
        {"access_token$", false, Start::wordStart,
         uR"re(access_token\$(?:production|sandbox)\$[a-z0-9]{16}\$[a-f0-9]{32})re"},
        {"shpat_|shpss_|shpca_|shppa_", false, Start::wordStart, uR"re(shp(?:at|ss|ca|pa)_[a-fA-F0-9]{32})re"},
        {"FLWSECK", false, Start::wordStart, uR"re(FLWSECK(?:_TEST)?+-[A-Za-z0-9]{32}-X)re"},
        {"EZAK|EZTK", false, Start::wordStart, uR"re(EZ[AT]K[A-Za-z0-9]{54})re"},
        {"duffel_", false, Start::wordStart, uR"re(duffel_(?:test|live)_[A-Za-z0-9_=-]{43})re"},
        {"shippo_", false, Start::wordStart, uR"re(shippo_(?:live|test)_[a-f0-9]{40})re"},
        // ---- messaging ----
        {"xapp-", false, Start::wordStart, uR"re(xapp-[A-Za-z0-9-]{20,}+)re"},
        // Slack's tokens: "xoxb-", "xoxp-", the refresh token "xoxe-" and the other
        // "xox?-" forms, then digits, letters and hyphens (of "xoxe.xoxb-…", the token
        // after the dot).
        {.keywords = "xox{a,b,c,d,e,p,r,s}-", .caseless = false, .start = Start::anywhere,
         .pattern = uR"re({<b}xox[abcdeprs]-[A-Za-z0-9-]{10,}+)re", .foundInsideOthers = true},
        {"SK", false, Start::wordStart, uR"re(SK[0-9a-f]{32}(?![A-Za-z0-9]))re"},
        {"SG.", false, Start::wordStart, uR"re(SG\.[A-Za-z0-9_-]{22}\.[A-Za-z0-9_-]{43})re"},
        {"key-", false, Start::wordStart, uR"re(key-[0-9a-f]{32}(?![A-Za-z0-9]))re"},
        // Discord bot tokens: the bot's id in base64 (a decimal number, so "MT", "Mj", … "OT"),
        // a time stamp and the signature.
        {"MT|Mj|Mz|ND|NT|Nj|Nz|OD|OT", false, Start::wordStart,
         uR"re([MNO][A-Za-z0-9_-]{22,27}+\.[A-Za-z0-9_-]{6,7}+\.[A-Za-z0-9_-]{27,40}+(?![A-Za-z0-9_-]))re"},
        // ---- package registries ----
        {"npm_", false, Start::wordStart, uR"re(npm_[A-Za-z0-9]{36}(?![A-Za-z0-9]))re"},
        {"pypi-AgE", false, Start::wordStart, uR"re(pypi-AgE[A-Za-z0-9_-]{50,}+)re"},
        {"rubygems_", false, Start::wordStart, uR"re(rubygems_[a-f0-9]{48})re"},
        {"oy2", false, Start::wordStart, uR"re(oy2[a-z0-9]{43}(?![A-Za-z0-9]))re"},
        {"cio", false, Start::wordStart, uR"re(cio[A-Za-z0-9]{32}(?![A-Za-z0-9]))re", hasDigitAndLetter},
        {"CLOJARS_", false, Start::wordStart, uR"re(CLOJARS_[a-z0-9]{60})re"},
        {"AKCp", false, Start::wordStart, uR"re(AKCp[A-Za-z0-9]{60,}+)re"},
        // .npmrc: "//registry.example.com/:_authToken=…", "_auth=…" (base64 of user:password).
        {"_authToken", true, Start::anywhere, uR"re((?i)_authToken[ \t]*+=[ \t]*+)re" FORM_VALUE, notPlaceholder},
        {"_auth", true, Start::anywhere, uR"re((?i)_auth[ \t]*+=[ \t]*+)re" FORM_VALUE, notPlaceholder},
        // ---- container registries ----
        {"dckr_pat_|dckr_oat_", false, Start::wordStart, uR"re(dckr_(?:pat|oat)_[A-Za-z0-9_-]{20,}+)re"},
        // ~/.docker/config.json: "auth" is base64 of user:password.
        {"\"auth\"", false, Start::anywhere, uR"re("auth"[ \t]*+:[ \t]*+"(?<secret>[A-Za-z0-9+/=]{8,}+)")re",
         basicCredentials},
        // What stands between "login" and "-p" (a --password=… too) is read by the other forms.
        {.keywords = "docker|podman|helm|oras|buildah|skopeo|nerdctl", .caseless = false, .start = Start::wordStart,
         .pattern = uR"re((?:docker|podman|helm|oras|buildah|skopeo|nerdctl)[ \t]++(?:registry[ \t]++)?+login{b>}[^\r\n;|&]*?[ \t]-p[ \t]++(?<secret>{S}++))re",
         .accepts = notPlaceholder, .skipLineOnFailure = true, .secretLiesAhead = true},
        // ---- source hosts ----
        {"glpat-|gloas-|gldt-|glrt-|glrtr-|glptt-|glsoat-|glcbt-|glimt-|glagent-|glffct-|glft-|glwt-",
         false, Start::wordStart,
         uR"re(gl(?:pat|oas|dt|rtr|rt|ptt|soat|cbt|imt|agent|ffct|ft|wt)-[A-Za-z0-9_.-]{20,}+)re"},
        {"GR1348941", false, Start::wordStart, uR"re(GR1348941[A-Za-z0-9_-]{20,}+)re"},
        {"ATBB", false, Start::wordStart, uR"re(ATBB[A-Za-z0-9_=.-]{24,}+)re"},
        {"ATATT|ATCTT", false, Start::wordStart, uR"re(AT[AC]TT[A-Za-z0-9_=+/.-]{40,}+)re"},
        // ---- other services ----
        {"sntrys_|sntryu_", false, Start::wordStart, uR"re(sntry[su]_[A-Za-z0-9+/=_-]{40,}+)re"},
        {"glc_", false, Start::wordStart, uR"re(glc_[A-Za-z0-9+/=_-]{32,}+)re"},
        {"glsa_", false, Start::wordStart, uR"re(glsa_[A-Za-z0-9]{32}_[A-Fa-f0-9]{8})re"},
        {"NRAK-|NRII-|NRJS-|NRAA-", false, Start::wordStart, uR"re(NR(?:AK|II|JS|AA)-[A-Za-z0-9]{20,}+)re"},
        {"lin_api_|lin_oauth_", false, Start::wordStart, uR"re(lin_(?:api|oauth)_[A-Za-z0-9]{40,}+)re"},
        {"secret_", false, Start::wordStart, uR"re(secret_[A-Za-z0-9]{43}(?![A-Za-z0-9]))re"},
        {"ntn_", false, Start::wordStart, uR"re(ntn_[A-Za-z0-9]{40,}+)re"},
        {"pat", false, Start::wordStart, uR"re(pat[A-Za-z0-9]{14}\.[a-f0-9]{64})re", nullptr, false, false, dotAfterFourteen},
        {"PMAK-", false, Start::wordStart, uR"re(PMAK-[a-f0-9]{24}-[a-f0-9]{34})re"},
        {"figd_|figu_|figo_", false, Start::wordStart, uR"re(fig[duo]_[A-Za-z0-9_-]{40,}+)re"},
        {"AGE-SECRET-KEY-1", false, Start::wordStart, uR"re(AGE-SECRET-KEY-1[0-9A-Z]{58})re"},
        {"sl.", false, Start::wordStart, uR"re(sl\.[A-Za-z0-9._-]{130,}+)re"},
        {"sk.eyJ", false, Start::wordStart, uR"re(sk\.eyJ[A-Za-z0-9_-]{50,}+\.[A-Za-z0-9_-]{20,}+)re"},
        {"tfp_", false, Start::wordStart, uR"re(tfp_[A-Za-z0-9_.=-]{59,}+)re"},
        {"CFPAT-", false, Start::wordStart, uR"re(CFPAT-[A-Za-z0-9_-]{43})re"},
        {"pscale_", false, Start::wordStart, uR"re(pscale_(?:tkn|pw|oauth)_[A-Za-z0-9_.=-]{32,}+)re"},
        {"pnu_", false, Start::wordStart, uR"re(pnu_[A-Za-z0-9]{36})re"},
        {"rdme_", false, Start::wordStart, uR"re(rdme_[a-z0-9]{70})re"},
        {"tk-us-", false, Start::wordStart, uR"re(tk-us-[A-Za-z0-9_-]{48})re"},
        {"fio-u-", false, Start::wordStart, uR"re(fio-u-[A-Za-z0-9_=-]{64})re"},
        {"ops_eyJ", false, Start::wordStart, uR"re(ops_eyJ[A-Za-z0-9+/=_-]{100,}+)re"},
        {"sqp_|squ_|sqa_", false, Start::wordStart, uR"re(sq[pua]_[a-f0-9]{40})re"},
        {"bkua_", false, Start::wordStart, uR"re(bkua_[a-f0-9]{40})re"},
        {"CCIPAT_", false, Start::wordStart, uR"re(CCIPAT_[A-Za-z0-9]{22}_[a-f0-9]{40})re"},
        // ---- webhook URLs: the part after the host is the secret ----
        {"hooks.slack.com/", true, Start::anywhere,
         uR"re((?i)hooks\.slack\.com/(?:services|workflows|triggers)/(?<secret>[A-Za-z0-9_/-]{20,}+))re"},
        {"discord.com/|discordapp.com/", true, Start::anywhere,
         uR"re((?i)discord(?:app)?+\.com/api/webhooks/[0-9]++/(?<secret>[A-Za-z0-9_-]{20,}+))re"},
        {"webhook.office.com/", true, Start::anywhere,
         uR"re((?i)webhook\.office\.com/webhookb2/(?<secret>[^\s"'<>]++))re"},
        {"api.telegram.org/", true, Start::anywhere,
         uR"re((?i)api\.telegram\.org/(?:file/)?+bot(?<secret>[0-9]++:[A-Za-z0-9_-]{30,}+))re"},
        {"hooks.zapier.com/", true, Start::anywhere,
         uR"re((?i)hooks\.zapier\.com/hooks/catch/(?<secret>[A-Za-z0-9/]++))re"},
        {"maker.ifttt.com/", true, Start::anywhere,
         uR"re((?i)maker\.ifttt\.com/(?:trigger/[^/\s]++/with/)?+key/(?<secret>[A-Za-z0-9_-]++))re"},
        // ---- private keys in PuTTY's armour (PEM, OpenSSH and PGP above) ----
        {"Private-Lines:", false, Start::anywhere,
         uR"re(Private-Lines:[ \t]*+[0-9]++[ \t]*+\r?+\n(?<secret>[A-Za-z0-9+/=]++(?=\r?\n|$)(?:\r?\n[A-Za-z0-9+/=]++(?=\r?\n|$))*+))re"},
        {"Private-MAC:", false, Start::anywhere, uR"re(Private-MAC:[ \t]*+(?<secret>[0-9a-fA-F]{16,}+))re"},
        // ---- headers: Authorization and Proxy-Authorization in any case, keeping the scheme ----
        {"authorization", true, Start::wordStart,
         uR"re((?i)authorization["']?+[ \t]*+[:=][ \t]*+["']?+(?:(?:bearer|basic|token|bot|digest|negotiate|ntlm|apikey|api-key|sso-key|ssws|jwt|oauth|hawk|key|otp|dsn|gitlab-token|flyv1)[ \t]++)?+(?<secret>[^\s"',;]++))re",
         looksRandom},
        {"subscription-key|subscription_key", true, Start::nameEnd,
         uR"re((?i)subscription[_-]key)re" FORM_ASSIGN FORM_VALUE, notPlaceholder},
        // A bearer token after its scheme word in another case than "Bearer" ("bearer",
        // "BEARER"), as tools print it, in a header or not: the token; the word stays.
        {"bearer", true, Start::wordStart, uR"re((?i)bearer[ \t]++(?<secret>[A-Za-z0-9._~+/-]++=*+))re", bearerToken,
         false, true},
        // ---- cookies named like sessions ----
        {"sess", true, Start::anywhere,
         uR"re((?i)sess(?:ion)?+(?:[_.-]?+(?:id|key|token|data|cookie))?+)re" FORM_COOKIE},
        {"connect.sid", true, Start::anywhere, uR"re((?i)connect\.sid)re" FORM_COOKIE},
        {"__Host-|__Secure-", false, Start::anywhere, uR"re(__(?:Host|Secure)-[A-Za-z0-9._-]{1,64}+)re" FORM_COOKIE},
        {"remember_web_", true, Start::anywhere, uR"re((?i)remember_web_[A-Za-z0-9_]{1,64}+)re" FORM_COOKIE},
        // ---- .netrc and .pgpass ----
        {"machine", true, Start::wordStart,
         uR"re((?i)machine[ \t]++{S}++(?:{s}++(?:login|account|port|protocol|user)[ \t]++{S}++)*+{s}++password[ \t]++(?<secret>{S}++))re"},
        // host:port:database:user:password on a line of its own.
        {"", false, Start::lineStart,
         uR"re([A-Za-z0-9.\[\]*-]++:(?:[0-9]{1,5}|\*):[A-Za-z_*][A-Za-z0-9_$.*-]*+:[A-Za-z_*][A-Za-z0-9_$.@*-]*+:(?<secret>[^\s]++)(?=\r?\n|$))re",
         nullptr, false, false, fourColonsAhead},
        // ---- command-line options ----
        {"--", true, Start::wordStart,
         uR"re((?i)--(?:[a-z]++-)*?(?:password|passwd|token|api-key|apikey|secret|secret-key|access-key|client-secret|auth-token|authtoken|private-token)(?:=|[ \t]++)(?<secret>"[^"\r\n]++"|'[^'\r\n]++'|[^\s"'-]{S}*+))re",
         notPlaceholder},
        {.keywords = "redis-cli", .caseless = false, .start = Start::wordStart,
         .pattern = uR"re(redis-cli{b>}[^\r\n;|&]*?[ \t]-a[ \t]*+(?<secret>[^\s-]{S}*+))re", .accepts = notPlaceholder,
         .skipLineOnFailure = true, .secretLiesAhead = true},
        {"authtoken", true, Start::wordStart,
         uR"re((?i)authtoken(?:[ \t]++|["']?+[ \t]*+[:=][ \t]*+)(?<secret>[^\s"'$-]{S}*+))re", looksRandom},
        // sshpass's -p glued to its value, or after other options (the phrase rules take
        // "sshpass -p value"). -P is the prompt, not the password.
        {"sshpass", true, Start::wordStart,
         uR"re((?i:sshpass)(?:[ \t]++-(?!p)[A-Za-z]++)*+[ \t]++-p[ \t]*+)re" FORM_VALUE, notPlaceholder, true},
        // htpasswd -b takes the password as its last argument: after the file and the user,
        // or after the user alone with -n. -C takes a number.
        {"htpasswd", false, Start::wordStart,
         uR"re(htpasswd(?:[ \t]++-(?:(?=[A-Za-mo-z]*+n)(?<n>))?+(?:(?=[ac-zA-Z]*+b)(?<b>))?+[A-Za-z]++(?:[ \t]++[0-9]++(?=[ \t]))?+)++)re"
         uR"re((?(<b>)|(*FAIL))(?(<n>)|[ \t]++(?!-){S}++)[ \t]++(?!-){S}++[ \t]++)re" FORM_VALUE,
         notPlaceholder, true},
        // Samba's tools (smbclient, rpcclient, net, …): -U or --user with user%password.
        {"-U|--user", false, Start::wordStart,
         u"(?:-U[ \\t]*+|--user(?:name)?+(?:=|[ \\t]++))" FORM_USER_AND_PASSWORD(u"%"), notPlaceholder},
        // "user:password" lines that chpasswd reads, echoed into it or given as a here-string.
        {"echo|printf", false, Start::wordStart,
         u"(?:echo(?:[ \\t]++-[neE]++)?+|printf)[ \\t]++" FORM_USER_AND_PASSWORD(u":")
         u"[ \\t]*+\\|[ \\t]*+(?:sudo(?:[ \\t]++-[A-Za-z]++)*+[ \\t]++)?+chpasswd{b>}",
         notPlaceholder, true},
        {"chpasswd", false, Start::wordStart,
         u"chpasswd(?:[ \\t]++-[A-Za-z]++)*+[ \\t]*+<<<[ \\t]*+" FORM_USER_AND_PASSWORD(u":"), notPlaceholder},
        // ---- names of secrets with a value after them (JSON, YAML, .env, INI) ----
        {"KEY", false, Start::nameEnd, uR"re(KEY)re" FORM_ASSIGN FORM_VALUE, notPlaceholder},
        {"{private,secret,signing,encryption,master,account,auth,app,license,service,shared,admin,deploy,webhook,jwt,hmac,cookie,storage}{,_,-}key",
         true, Start::nameEnd,
         uR"re((?i)(?:private|secret|signing|encryption|master|account|auth|app|license|service|shared|admin|deploy|webhook|jwt|hmac|cookie|storage)[_-]?+key)re" FORM_ASSIGN FORM_VALUE,
         notPlaceholder},
        {"credential|passphrase|passcode|identitytoken", true, Start::nameEnd,
         uR"re((?i)(?:credentials?|passphrase|passcode|identitytoken))re" FORM_ASSIGN FORM_VALUE, notPlaceholder},
        // A Wi-Fi key: wpa_supplicant.conf's psk= (also commented out, as wpa_passphrase
        // prints it), hostapd's wpa_psk=, NetworkManager's keyfiles.
        {"psk", true, Start::nameEnd, uR"re((?i)psk[ \t]*+=[ \t]*+)re" FORM_VALUE, notPlaceholder},
        // ---- sentences that tell a secret ----
        {"password|passphrase|passcode|passwd|pwd|token|secret|{api,access,private}{, ,_,-}key|credential",
         true, Start::wordStart,
         uR"re((?i)(?:pa{ss}word|passphrase|passcode|passwd|pwd|token|secret(?:[ _-]?key)?+|api[ _-]?key|access[ _-]?key|private[ _-]?key|credentials?)(?:{s}++(?:for|of|to|on){s}++(?:(?:the|my|our|your|this|that){s}++)?+[^\s,.;:!?]++)?+{s}++(?:is{s}++now|is{s}++still|is{s}++just|is{s}++set{s}++to|has{s}++been{s}++(?:set|changed){s}++to|would{s}++be|will{s}++be|should{s}++be|changed{s}++to|set{s}++to|is|was|=|:)[ \t]*+[:=]?+[ \t]*+(?<secret>"[^"\r\n]++"|'[^'\r\n]++'|`[^`\r\n]++`|{S}++))re",
         notProseWord, false, true},
        // ---- long random values after such names ----
        {"password|passwd|passphrase|token|secret|apikey|credential|bearer|{api,access,secret,private,auth,client,app,master,license,signing}{, ,_,-}{key,secret,token}",
         true, Start::nameEnd,
         uR"re((?i)(?:pa{ss}word|passwd|passphrase|token|secret|(?:api|access|secret|private|auth|client|app|master|license|signing)[ _-]?+(?:key|secret|token)|apikey|credentials?|bearer)[A-Za-z0-9_-]{0,32}+(?:[ \t]++(?:is|was|of|for|=|:|->|=>|\x{2192}))?+[ \t"'`=:>]++(?<secret>[A-Za-z0-9_~+/][A-Za-z0-9+/_~.=-]{15,}+))re",
         highEntropy},
    };
    std::vector<SecretForm> forms;
    forms.reserve(std::size(rows));
    for (const FormRow& row : rows) {
        SecretForm form;
        form.keywords = expandedKeywords(QString::fromLatin1(row.keywords));
        form.caseless = row.caseless;
        form.start = row.start;
        if (row.pattern)
            form.whole = SecretPattern::anchored(row.pattern);
        form.find = row.find;
        form.secretLiesAhead = row.secretLiesAhead;
        form.foundInsideOthers = row.foundInsideOthers;
        form.accepts = row.accepts;
        form.skipLineOnFailure = row.skipLineOnFailure;
        form.keepTrailingPunctuation = row.keepTrailingPunctuation;
        form.mayStartAt = row.mayStartAt;
        forms.push_back(std::move(form));
    }
    return forms;
}

#undef FORM_VALUE
#undef FORM_ASSIGN
#undef FORM_COOKIE
#undef FORM_USER_AND_PASSWORD

} // namespace

namespace SecretForms {

QString mask(const QString& text, QStringView replacement)
{
    static const SecretFormScanner scanner(buildForms());
    return scanner.mask(text, replacement);
}

} // namespace SecretForms
