#pragma once

#include "services/foundation/AnchoredPattern.h"

#include <QString>

class QRegularExpression;

// The masking rules are written in ICU's regular-expression dialect, with placeholders
// for the constructs that PCRE2 reads differently; this spells each one out with ICU's
// meaning and compiles the rule, ready for use from many threads: as a QRegularExpression
// for a search that scans a whole text, as an AnchoredPattern for a rule tried only at
// the one place its keyword was found.
//
//   {<b}  ICU's \b before a word character     {b>}  ICU's \b after one
//   {s}   \s (White_Space)                      {S}   \S
//   {d}   \d (any Nd digit)                     {.}   "." (never crosses a line break)
//   {ss}  "ss" under full case folding          {st}  "st" likewise
namespace SecretPattern {

QRegularExpression compile(const char16_t* source);
QRegularExpression compile(const QString& source);
AnchoredPattern anchored(const char16_t* source);

} // namespace SecretPattern
