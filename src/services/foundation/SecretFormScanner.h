#pragma once

#include "services/foundation/AnchoredPattern.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One credential form: where it may begin (an ASCII keyword, or a line's start) and
// what it is from there.
struct SecretForm {
    enum class Start {
        anywhere,  // the keyword may sit inside a word ("PHPSESSID")
        wordStart, // the keyword begins a word
        nameEnd,   // the keyword ends a name: after "_", "-", ".", a non-word character
                   // or a lower-case letter when it begins upper case ("apiKey")
        lineStart, // no keyword: tried at the start of every line
    };

    QStringList keywords; // ASCII, at least two characters each; unused for lineStart
    bool caseless = false;
    Start start = Start::wordStart;
    // Matched anchored where the keyword begins; its group "secret", when it has one, is
    // what gets masked, else the whole match. Quantifiers are possessive or bounded, so a
    // failed try costs no more than the text it read.
    AnchoredPattern whole;
    // A further check of the part to be masked (its shape, its entropy); none: accepted.
    // A match it turns down rules the form out up to that match's end.
    bool (*accepts)(QStringView masked) = nullptr;
    // A cheap look at the place before the expression is tried there (for forms tried at
    // every line's start); none: always tried.
    bool (*mayStartAt)(QStringView text, qsizetype at) = nullptr;
    // A try that fails rules the form out for the rest of that line (for forms that read
    // a command line forward from their keyword).
    bool skipLineOnFailure = false;
    // Sentence punctuation at the end of a bare value stays visible.
    bool keepTrailingPunctuation = false;

    // What a form found: the part to mask, and where the reading goes on.
    struct Found {
        qsizetype maskStart = 0;
        qsizetype maskEnd = 0;
        qsizetype end = 0;
    };
    // For a form no one anchored expression says (an option later in the same command, a
    // key's body up to its END line), tried in place of `whole`: what it finds where its
    // keyword begins, or nothing. On nothing, `skipTo` (when past `at`) rules the form out
    // before that place. `memo` is the form's own note for one reading of one text,
    // kNoMemo at its start, so that a form that looks ahead reads the text once.
    static constexpr qsizetype kNoMemo = -2;
    std::optional<Found> (*find)(const QString& text, qsizetype at, qsizetype& memo, qsizetype& skipTo) = nullptr;
    // The secret lies past other text that other forms read too (a command's options up
    // to "-p…"): the reading goes on after the keyword, not after the secret, so that
    // what stands between is masked as well.
    bool secretLiesAhead = false;
    // Looked for also inside what other forms matched, and masked with it: a form that
    // says a secret whatever surrounds it (a key by its prefix, a key's body after its
    // BEGIN line) is not hidden by a looser form that read over its start.
    bool foundInsideOthers = false;
};

// Masks every form of a table in one left-to-right reading of the text: each place is
// looked up by its first two characters, and only the forms whose keyword starts there
// are matched, anchored. Where several forms match at one place the first in the table
// wins; the reading goes on after the match (after the keyword, for a form whose secret
// lies ahead), where only the forms found inside others are tried; parts masked that
// overlap are masked as one. Caseless keywords are
// compared as their expressions compare them, so KELVIN SIGN and the long s stand for
// "k" and "s". Linear in the text's length as long as each form's anchored match is.
class SecretFormScanner {
public:
    explicit SecretFormScanner(std::vector<SecretForm> forms);

    // `text` must be valid UTF-16 (see RedactionPass::validUtf16).
    QString mask(const QString& text, QStringView replacement) const;

private:
    struct Keyword {
        int form;
        QString lowered; // lower case when the form is caseless
    };
    struct Hit {
        qsizetype maskStart;
        qsizetype maskEnd;
        qsizetype end;
    };

    struct Reading {
        std::vector<qsizetype> blocked; // for each form, the first place it may be tried again
        std::vector<qsizetype> memo;    // for each form, its SecretForm::find note
    };

    bool startsRight(const SecretForm& form, const char16_t* d, qsizetype at) const;
    bool tryForm(int index, const QString& text, qsizetype at, Reading& reading, Hit& hit) const;

    std::vector<SecretForm> m_forms;
    std::vector<int> m_maskedGroup;
    std::vector<Keyword> m_keywords;
    // For each pair of lowered ASCII characters, 1 + the index of its list in m_buckets.
    std::vector<std::uint16_t> m_bucketOf;
    std::vector<std::vector<int>> m_buckets; // keyword indices, in table order
    // For each bucket, the lowered third characters its keywords have (all of them when
    // one keyword has only two), which rules most places out before any keyword is read.
    std::vector<std::array<std::uint64_t, 2>> m_thirdCharacters;
    std::vector<int> m_lineStartForms;
};
