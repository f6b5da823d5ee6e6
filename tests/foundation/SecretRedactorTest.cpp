#include "services/foundation/SecretRedactor.h"

#include "services/foundation/SecretForms.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrent>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// "<R>" in a case stands for the replacement text.
struct RedactionCase {
    const char* name;
    const char* input;
    const char* expected;
};

QString expand(const char* text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("<R>"),
                                           SecretRedactor::kReplacement.toString());
}

const RedactionCase kCases[] = {
    {"empty", "", ""},
    {"no phrase", "Build the app and run the tests.", "Build the app and run the tests."},
    {"password is word", "My password is hunter2 for now", "My <R> for now"},
    {"password colon", "password: s3cret! ok", "<R> ok"},
    {"login name password", "please login alice password wonder then go", "please <R> then go"},
    {"username name password", "Username bob Password xyz", "<R>"},
    {"two settings on a line", "api_key=abc123 and token: xyz", "<R> and <R>"},
    {"api-key and apikey", "API-KEY: a apikey=b", "<R> <R>"},
    {"secret setting", "secret = shh", "<R>"},
    {"a setting masked already keeps its name", "Secret: <R>\npwd=<R> token=<R>x", "Secret: <R>\npwd=<R> <R>"},
    {"pwd and pass", "pwd=1 pass:2", "<R> <R>"},
    {"keyword inside a word", "bypass:x mytoken=y", "bypass:x mytoken=y"},
    {"here is ip", "here is ip 10.0.0.5 and the password letmein thanks", "<R> thanks"},
    {"here is host", "Here is host 192.168.1.2, password abc", "<R>"},
    {"here is ip, user part masked first", "here is ip 10.0.0.1 user root password toor",
     "here is ip 10.0.0.1 <R>"},
    {"here is ip, password on the next line", "here is ip 10.0.0.1\npassword abc",
     "here is ip 10.0.0.1\npassword abc"},
    {"root at address", "ssh root@10.1.2.3 with password pw1 now", "ssh <R> now"},
    {"vodozev at address", "VODOZEV@1.2.3.4 password x", "<R>"},
    {"root at address, password on the next line", "root@10.1.2.3\r\npassword pw",
     "root@10.1.2.3\r\npassword pw"},
    {"sshpass plain", "sshpass -p hunter2 ssh host", "<R> ssh host"},
    {"sshpass quoted with a space", "sshpass -p 'my pass' ssh x", "<R> pass' ssh x"},
    {"sshpass double quoted", "SSHPASS -p \"abc\" ssh", "<R> ssh"},
    {"openai key of 19", "key sk-abcdefghij123456789 end", "key sk-abcdefghij123456789 end"},
    {"openai key of 20", "key sk-abcdefghij1234567890 end", "key <R> end"},
    {"openai key longer", "sk-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "<R>"},
    {"openai key upper-case prefix", "SK-abcdefghij1234567890", "SK-abcdefghij1234567890"},
    {"bearer", "Authorization: Bearer abc.def-ghi_jkl", "Authorization: <R>"},
    // Any other case of the scheme word is masked by the table of forms, which keeps the
    // word and wants a token after it.
    {"bearer lower case", "Authorization: bearer abc.def and bearer abc.def9", "Authorization: bearer abc.def and bearer <R>"},
    {"secret for user at host", "the secret for me@box is 42 ok", "the <R> ok"},
    {"token for user at host", "TOKEN for a@b IS zz", "<R>"},
    {"already redacted", "<R>", "<R>"},
    {"redacted value", "password is <R>", "<R>"},
    // Letters that only case-insensitive matching makes ASCII, and text around them.
    {"long s spells s", "pa\u017f\u017fword: x", "<R>"},
    {"kelvin sign spells k", "API_\u212aEY=abc", "<R>"},
    {"other letters around", "caf\u00e9 password: x \u00fcber", "caf\u00e9 <R> \u00fcber"},
    // Constructs that ICU reads differently from PCRE2.
    {"non-breaking space is white space", "login\u00a0bob password x", "<R>"},
    {"Mongolian vowel separator is no white space", "password\u180e: abc",
     "password\u180e: abc"},
    {"line separator ends the line", "here is ip 1.2.3.4\u2028password p",
     "here is ip 1.2.3.4\u2028password p"},
    {"form feed ends the line", "root@1.2.3.4\fpassword p", "root@1.2.3.4\fpassword p"},
    {"next line ends the line", "root@1.2.3.4\u0085password p", "root@1.2.3.4\u0085password p"},
    {"Arabic-Indic digits", "root@\u0661\u0662.\u0663 password p", "<R>"},
    {"sharp s folds to ss", "PAẞWORD: x and paßword is y", "<R> and <R>"},
    {"ligature folds to st", "here is ho\ufb06 1.2.3.4 password p", "<R>"},
    {"combining mark before keyword", "e\u0301password: x", "e\u0301password: x"},
    {"format character before keyword", " \u200bpassword: x", " \u200b<R>"},
    {"keyword followed by a combining mark", "root@1.2.3.4 password\u0301 x",
     "root@1.2.3.4 password\u0301 x"},
};

// Key forms pasted every day, and what only looks like them.
const RedactionCase kPastedForms[] = {
    {"anthropic key in an export",
     "export ANTHROPIC_API_KEY=sk-ant-api03-Ab3dEf6hIj9kLm2nOp5qRs8tUv-wX_yZ12 && run",
     "export ANTHROPIC_API_KEY=<R> && run"},
    {"anthropic key alone", "key: sk-ant-api03-Ab3dEf6hIj9kLm2nOp5qRs8t", "key: <R>"},
    {"openai project key", "use sk-proj-Ab3dEf6hIj9kLm2nOp5qRs8tUv_x now", "use <R> now"},
    {"google key", "AIzaSyA1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q", "<R>"},
    {"github token", "git push https://ghp_Ab3dEf6hIj9kLm2nOp5qRs8tUvWxYz012345@github.com/a/b",
     "git push https://<R>@github.com/a/b"},
    {"name_token assignment", "GITHUB_TOKEN=abc123 make", "GITHUB_TOKEN=<R> make"},
    {"name_secret in JSON", "{\"CLIENT_SECRET\": \"s3 cr3t\", \"n\": 1}", "{\"CLIENT_SECRET\": <R>, \"n\": 1}"},
    {"name_api_key quoted", "OPENAI_API_KEY='x y z'", "OPENAI_API_KEY=<R>"},
    {"aws secret access key", "AWS_SECRET_ACCESS_KEY = wJalrXUtnFEMI/K7MDENG", "AWS_SECRET_ACCESS_KEY = <R>"},
    {"db password", "DB_PASSWORD:hunter2", "DB_PASSWORD:<R>"},
    {"key in a url query", "GET https://maps.example.com/api?key=abc123&q=x",
     "GET https://maps.example.com/api?key=<R>&q=x"},
    // A name ending in "_token" masks its value up to the next space.
    {"access token after &", "https://h/p?a=1&access_token=zz9#top", "https://h/p?a=1&access_token=<R>"},
    {"url credentials", "clone https://bob:s3cr3t@git.example.com/r.git",
     "clone https://bob:<R>@git.example.com/r.git"},
    {"mysql -p glued", "mysql -u root -phunter2 shop", "mysql -u root -p<R> shop"},
    {"mysqldump -p quoted", "mysqldump -uroot -p'a b' db > x.sql", "mysqldump -uroot -p<R> db > x.sql"},
    // Look-alikes stay.
    {"task-ant", "task-ant-abcdefghijklmnopqrstuvwxyz0123", "task-ant-abcdefghijklmnopqrstuvwxyz0123"},
    {"sk- in prose", "use sk-learn or sk-ant for short", "use sk-learn or sk-ant for short"},
    {"short AIza", "AIzaSyShort and xAIzaSyA1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q",
     "AIzaSyShort and xAIzaSyA1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q"},
    {"mysql -p with a space", "mysql -u root -p shop", "mysql -u root -p shop"},
    {"-p after the mysql command", "mysql -u root shop; tar -pcf a.tar b", "mysql -u root shop; tar -pcf a.tar b"},
    {"token count", "max_tokens=4096 MY_TOKEN_COUNT=3", "max_tokens=4096 MY_TOKEN_COUNT=3"},
    {"keyword inside a name", "ätoken=1 notasecret=2", "ätoken=1 notasecret=2"},
    {"ordinary query", "https://h/search?q=key&page=2", "https://h/search?q=key&page=2"},
    {"port is no password", "http://localhost:8080/path", "http://localhost:8080/path"},
    // Tokens and credentials of services and tools, and their look-alikes.
    {"slack bot token", "SLACK xoxb-1234567890-1234567890123-AbCdEfGhIjKlMnOpQrStUvWx done", "SLACK <R> done"},
    {"slack user token", "use xoxp-2222222222-3333333333-abcdefabcdef now", "use <R> now"},
    {"slack look-alikes", "xoxo and hugs; xoxb- is the bot prefix; xoxb-short", "xoxo and hugs; xoxb- is the bot prefix; xoxb-short"},
    {"hugging face token", "HF hf_AbCdEfGhIjKlMnOpQrStUvWxYz01234567 ok", "HF <R> ok"},
    {"hf_hub in prose", "call hf_hub_download to fetch", "call hf_hub_download to fetch"},
    {"bare groq key", "key gsk_Ab3dEf6hIj9kLm2nOp5qRs8tUvWxYz0123456789abcdefgh ok", "key <R> ok"},
    {"short gsk_", "gsk_test is a fixture", "gsk_test is a fixture"},
    {"PGPASSWORD", "PGPASSWORD=hunter2 psql -h db", "PGPASSWORD=<R> psql -h db"},
    {"PGPASSWORD quoted", "export PGPASSWORD='a b'; psql", "export PGPASSWORD=<R>; psql"},
    {"PGPASSWORD in prose", "set PGPASSWORD before you run psql", "set PGPASSWORD before you run psql"},
    {"curl -u", "curl -u alice:s3cret https://api.example.com", "curl -u alice:<R> https://api.example.com"},
    {"curl --user quoted", "curl -s --user 'bob:p w' https://x", "curl -s --user 'bob:<R>' https://x"},
    {"curl -u glued", "curl -ualice:pw:x https://x", "curl -ualice:<R> https://x"},
    {"curl -u without a password", "curl -u alice https://x; curl -u alice: https://y",
     "curl -u alice https://x; curl -u alice: https://y"},
    {"-u outside curl", "curl https://x && git push -u origin main:main", "curl https://x && git push -u origin main:main"},
    {"curl --user-agent", "curl --user-agent a:b https://x", "curl --user-agent a:b https://x"},
    {"echo into sudo -S", "echo hunter2 | sudo -S apt-get update", "echo <R> | sudo -S apt-get update"},
    {"echo quoted into sudo -k -S", "echo 'my pw' | sudo -k -S true", "echo <R> | sudo -k -S true"},
    {"echo into sudo --stdin", "echo \"pw\"|sudo --stdin ls", "echo <R>|sudo --stdin ls"},
    {"echo into sudo without -S", "echo hello | sudo tee /etc/x", "echo hello | sudo tee /etc/x"},
    {"basic credentials", "Authorization: Basic dXNlcjpwYXNzd29yZA==", "Authorization: Basic <R>"},
    {"basic in a curl header", "-H 'authorization: basic YWxpY2U6czNjcmV0'", "-H 'authorization: basic <R>'"},
    {"basic in prose", "Basic auth is off. Basic authentication, basic settings and Basic abcd",
     "Basic auth is off. Basic authentication, basic settings and Basic abcd"},
    {"json web token",
     "Cookie: id=eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U;",
     "Cookie: id=<R>;"},
    {"dotted versions", "version 1.2.3, v10.20.30 and eyJhbGciOiJIUzI1NiJ9 alone",
     "version 1.2.3, v10.20.30 and eyJhbGciOiJIUzI1NiJ9 alone"},
    {"pem private key", "key:\n-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA7\nab+/c=\n-----END RSA PRIVATE KEY-----\nend",
     "key:\n-----BEGIN RSA PRIVATE KEY-----\n<R>\n-----END RSA PRIVATE KEY-----\nend"},
    {"pem private key cut off", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAA\nAAAB (cut)",
     "-----BEGIN OPENSSH PRIVATE KEY-----\n<R> (cut)"},
    {"certificate and public key", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
     "-----BEGIN PUBLIC KEY-----\nMFkw\n-----END PUBLIC KEY-----",
     "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
     "-----BEGIN PUBLIC KEY-----\nMFkw\n-----END PUBLIC KEY-----"},
    // A form read over by a looser one, or standing between a command and its password,
    // is masked all the same.
    {"key body after a value glued to its BEGIN line",
     "--api-key pwd;-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA7\n-----END RSA PRIVATE KEY-----",
     "--api-key <R> RSA PRIVATE KEY-----\n<R>\n-----END RSA PRIVATE KEY-----"},
    {"token between docker login and -p", "docker login -u npm_a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8 -p def456 reg",
     "docker login -u <R> -p <R> reg"},
    {"key between redis-cli and -a", "redis-cli --user AKIAIOSFODNN7QWERTYZ -a s3cr3t ping",
     "redis-cli --user <R> -a <R> ping"},
    {"header token before curl's -u", "curl -H 'X-Key: npm_a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8' -u me:hunter22 x",
     "curl -H 'X-Key: <R>' -u me:<R> x"},
    // A caseless name is read as its expression reads it: KELVIN SIGN is a "k".
    {"kelvin sign in a name", "GITHUB_TO\u212AEN=abc123 make", "GITHUB_TO\u212AEN=<R> make"},
};

TEST(SecretRedactor, MasksTheTableOfCases)
{
    for (const RedactionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SecretRedactor::redact(expand(c.input)), expand(c.expected));
    }
}

TEST(SecretRedactor, MasksPastedKeyFormsAndLeavesLookAlikes)
{
    for (const RedactionCase& c : kPastedForms) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SecretRedactor::redact(expand(c.input)), expand(c.expected));
    }
}

TEST(SecretRedactor, RedactingTwiceChangesNothing)
{
    QList<RedactionCase> all(std::begin(kCases), std::end(kCases));
    all.append(QList<RedactionCase>(std::begin(kPastedForms), std::end(kPastedForms)));
    for (const RedactionCase& c : all) {
        SCOPED_TRACE(c.name);
        const QString once = SecretRedactor::redact(expand(c.input));
        EXPECT_EQ(SecretRedactor::redact(once), once);
    }
}

TEST(SecretRedactor, GivesTheSameAnswerOnManyThreads)
{
    const QString input = QStringLiteral("user a password b, api_key=c and Bearer d");
    const QString expected = SecretRedactor::redact(input);
    QList<int> rounds(64);
    std::iota(rounds.begin(), rounds.end(), 0);
    const QList<QString> results =
        QtConcurrent::blockingMapped(rounds, [&](int) { return SecretRedactor::redact(input); });
    for (const QString& result : results)
        EXPECT_EQ(result, expected);
}

} // namespace

namespace {

// The ten rules as plain expressions with ICU's word start tried at every position, as
// the redactor first ran them: slow, and therefore simple enough to trust.
QString redactedByTheTenRules(QString text)
{
    static const QList<QRegularExpression> rules = [] {
        const QString ws = QStringLiteral("\\p{White_Space}");
        const QString nws = QStringLiteral("[^\\p{White_Space}]");
        const QString ss = QStringLiteral("(?:ss|\\x{DF}|\\x{1E9E})");
        const QString line = QStringLiteral("[^\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]");
        const QString mark = QStringLiteral("[\\p{Grapheme_Extend}\\p{Cf}]");
        const QString notWord =
            QStringLiteral("[^\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}\\p{Grapheme_Extend}\\p{Cf}]");
        QStringList behind;
        for (int marks = 0; marks <= 8; ++marks) {
            const QString run = marks == 0 ? QString() : mark + QStringLiteral("{%1}").arg(marks);
            behind << QStringLiteral("^") + run << notWord + run;
        }
        const QString b = QStringLiteral("(?<=") + behind.join(u'|') + u')';
        const QString e = QStringLiteral("(?![\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}"
                                         "\\p{Grapheme_Extend}\\p{Cf}])");
        const QString pw = QStringLiteral("pa") + ss + QStringLiteral("word");
        const QString kept = QStringLiteral("(?!\\[SECRET_REDACTED\\](?!") + nws + QStringLiteral("))");
        const QStringList sources{
            QStringLiteral("(?i)%1%2%3*(?:is|:|=)%3*%4+").arg(b, pw, ws, nws),
            QStringLiteral("(?i)%1(?:login|user(?:name)?)%2+%3+%2+%4%2+%3+").arg(b, ws, nws, pw),
            // A setting whose value is masked already keeps its name: masking twice
            // changes nothing ("Secret: [SECRET_REDACTED]" stays).
            QStringLiteral("(?i)%1(?:api[_-]?key|token|secret)%2*[:=]%2*%4%3+").arg(b, ws, nws, kept),
            QStringLiteral("(?i)%1(?:pa%4(?:word)?|pwd)%2*[:=]%2*%5%3+").arg(b, ws, nws, ss, kept),
            QStringLiteral("(?i)%1here%2+is%2+(?:ip|ho(?:st|\\x{FB05}|\\x{FB06}))%2+\\p{Nd}+\\.\\p{Nd}+\\.\\p{Nd}+"
                           "\\.\\p{Nd}+%4*%1%5%6%2+%3+")
                .arg(b, ws, nws, line, pw, e),
            QStringLiteral("(?i)%1(?:root|admin|vodozev)@[\\p{Nd}.]+%4*%1%5%6%2+%3+").arg(b, ws, nws, line, pw, e),
            QStringLiteral("(?i)%1hpa%1%2+-p%2+['\"]?[^'\"\\p{White_Space}]+['\"]?").arg(ss, ws),
            QStringLiteral("sk-[a-zA-Z0-9]{20,}"),
            QStringLiteral("Bearer%1+[a-zA-Z0-9._-]+").arg(ws),
            QStringLiteral("(?i)(?:%1|secret|token)%2+for%2+%3+@%3+%2+is%2+%3+").arg(pw, ws, nws),
        };
        QList<QRegularExpression> compiled;
        for (const QString& source : sources)
            compiled.append(QRegularExpression(source));
        return compiled;
    }();
    for (const QRegularExpression& rule : rules)
        text.replace(rule, SecretRedactor::kReplacement.toString());
    return text;
}

} // namespace

// Random texts made of the rules' keywords, separators, marks and line breaks: the
// redactor masks exactly what the ten rules masked, and then what the table of further
// forms finds in what they left. The pieces avoid what only the
// pasted key forms match ("_", "?", "&", "://", "mysql", long keys).
TEST(SecretRedactor, MasksExactlyAsTheTenRulesDid)
{
    const QStringList pieces{
        "password", "PaSSword", "paßword", "pass", "pwd", " is ", " ", "  ", "\t", "\n", "\r\n", "\u2028",
        ":", "=", "login ", "user ", "username", "api", "key", "api-key", "token", "secret", "here ", "is ",
        "ip ", "host ", "ho\ufb06 ", "root@", "admin@", "1.2.3.4", "7", ".", "sshpass ", "-p ", "'", "\"",
        "sk-", "abcdefghij", "0123456789", "Bearer ", "for ", "a@b", "@", "e\u0301", "\u0301", "\u200b",
        "x", "é", "[SECRET_REDACTED]", "\u00a0"};
    // A quote between a keyword and its ":" is JSON, and a keyword that begins upper case
    // after a lower-case letter ends a camel-case name: only the pasted forms mask those.
    const QRegularExpression jsonKey(QStringLiteral("(?i:(?:token|secret|password)[\"'])|[a-z0-9]PaSSword"));
    QRandomGenerator random(20240601);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = 1 + int(random.bounded(40));
        for (int i = 0; i < count; ++i)
            text += pieces.at(int(random.bounded(pieces.size())));
        if (text.contains(jsonKey))
            continue;
        // The table of further forms reads what the ten rules left.
        ASSERT_EQ(SecretRedactor::redact(text),
                  SecretForms::mask(redactedByTheTenRules(text), SecretRedactor::kReplacement))
            << qPrintable(text);
    }
}

// Inputs that made the rules rescan the rest of a line from every place where one could
// begin. The bound only catches a quadratic return: linear work takes milliseconds.
TEST(SecretRedactor, FinishesOnAdversarialInputs)
{
    const QStringList units{
        "root@1.2.3.4 ",      "here is ip 1.2.3.4 ", "password for a@a@a@a@a@a@a@a@",
        "user -user-user ",   "xpassword=",          "mysql mysql -u ",
        "A_TOKEN_TOKEN_",     "sk-ant-",             "?key&key&",
        "https://a:b/",       "password \n",         "e\u0301\u0301\u0301\u0301\u0301password:",
        "xoxb-",              "eyJ-",                "eyJaaaaaaaaaaaa.",
        "curl curl -u a ",    "echo a | sudo -a ",   "Basic QUJD ",
        "-----BEGIN PRIVATE KEY-----\n", "PGPASSWORD ", "hf_gsk_",
        "sk-abc-",            "__Host-",             "the token is ",
        "machine m ",         "--api-",              "docker login -x ",
        "authorization: ",    "sessid",              "a:1:b:c:",
        "github_pat_",        "Private-Lines: 1\nAAAA", "token_",
        "sshpass -v -x ",     "htpasswd -b -nb -C 1 ", "htpasswd -bbbbbbbb", "-U a%",
        "--user=a%",          "echo a:b | sudo -k ", "chpasswd <<< a",     "psk=",
        "bearer ",            "bearer a.",           "MTAx.MTAxMT.",       "MTAxMTAxMTAxMTAxMTAxMTAxMTAx."};
    for (const QString& unit : units) {
        SCOPED_TRACE(qPrintable(unit));
        const QString text = unit.repeated((1 << 20) / unit.size());
        QElapsedTimer timer;
        timer.start();
        const QString redacted = SecretRedactor::redact(text);
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_FALSE(redacted.isEmpty());
    }
}

TEST(SecretRedactor, MasksALongLineFromItsFirstLoginToItsLastPassword)
{
    const QString line = QStringLiteral("root@1.2.3.4 ").repeated(50000);
    EXPECT_EQ(SecretRedactor::redact(line + QStringLiteral("password hunter2 end")),
              SecretRedactor::kReplacement.toString() + QStringLiteral(" end"));
    EXPECT_EQ(SecretRedactor::redact(line + QStringLiteral("\npassword hunter2")),
              line + QStringLiteral("\npassword hunter2"));
}

// A lone surrogate (from a JSON escape, say) makes a text invalid UTF-16, on which no
// expression matches: it is replaced, and the rest is masked as usual.
TEST(SecretRedactor, MasksTextThatHoldsALoneSurrogate)
{
    QString text = QStringLiteral("password: hunter2 ");
    text.append(QChar(0xD800));
    EXPECT_EQ(SecretRedactor::redact(text),
              SecretRedactor::kReplacement.toString() + QStringLiteral(" ") + QChar(QChar::ReplacementCharacter));
}
