#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

// The old property-list text that Xcode writes its project files in: dictionaries
// `{ key = value; }`, arrays `( a, b, )`, quoted and bare strings, `<hex>` data and
// comments. Values come out as QVariantHash, QVariantList and QString (data as its hex
// text). One pass over the text; nesting deeper than kDeepestNesting is refused, so a
// damaged or hostile file costs its length and no more.
namespace OpenStepPlist {

inline constexpr int kDeepestNesting = 64;

struct Parsed {
    // Invalid when the text is not a property list.
    QVariant value;
    // Why not, with the line it stopped at; empty when it parsed.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

Parsed parse(QStringView text);

} // namespace OpenStepPlist
