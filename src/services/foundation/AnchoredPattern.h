#pragma once

#include <QString>
#include <memory>
#include <vector>

struct pcre2_real_code_16;

// A regular expression that is only ever tried at one place of a text, anchored there,
// as the masking rules are once their keyword was found. It is compiled for PCRE2's
// interpreter alone: QRegularExpression hands every pattern to PCRE2's JIT, whose machine
// code stays resident for the life of the process (two megabytes for the masking tables,
// compiled at start-up), and gains nothing on a match that reads a few dozen characters.
// Same engine and the same options as a default QRegularExpression (UTF-16, no Unicode
// properties for \w and \d), so a pattern means the same in both. Copies share the
// compiled pattern, which any number of threads may match at once.
class AnchoredPattern {
public:
    class Match {
    public:
        bool hasMatch() const { return !m_offsets.empty(); }
        // As QRegularExpressionMatch: -1 (and a length of 0) for a group that took no part.
        qsizetype capturedStart(int group = 0) const;
        qsizetype capturedEnd(int group = 0) const;
        qsizetype capturedLength(int group = 0) const;

    private:
        friend class AnchoredPattern;
        std::vector<qsizetype> m_offsets; // start and end of each group, in order
    };

    AnchoredPattern() = default; // no pattern: invalid, matches nothing
    explicit AnchoredPattern(const QString& pattern);

    bool isValid() const { return m_code != nullptr; }
    QString errorString() const { return m_error; }
    // The number of the named group; -1 when there is none of that name.
    int groupIndex(const QString& name) const;

    // The pattern matched exactly at `at`. `text` must be valid UTF-16 and `at` must not
    // fall inside a surrogate pair: the text is not checked, which would cost its whole
    // length at every call (RedactionPass::validUtf16 makes it valid once).
    Match matchAt(const QString& text, qsizetype at) const;

private:
    std::shared_ptr<pcre2_real_code_16> m_code;
    QString m_error;
};
