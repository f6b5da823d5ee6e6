#include "services/foundation/SecretRedactor.h"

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
    {"bearer lower case", "Authorization: bearer abc.def", "Authorization: bearer abc.def"},
    {"secret for user at host", "the secret for me@box is 42 ok", "the <R> ok"},
    {"token for user at host", "TOKEN for a@b IS zz", "<R>"},
    {"already redacted", "<R>", "<R>"},
    {"redacted value", "password is <R>", "<R>"},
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

TEST(SecretRedactor, MasksTheTableOfCases)
{
    for (const RedactionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SecretRedactor::redact(expand(c.input)), expand(c.expected));
    }
}

TEST(SecretRedactor, RedactingTwiceChangesNothing)
{
    for (const RedactionCase& c : kCases) {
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
