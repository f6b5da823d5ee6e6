/*
 * Reads arguments that a model may have typed loosely, and repairs, anchors and checks the paths
 * among them. The readers test the stored QVariant type before converting, because QVariant's own
 * conversions accept more than is wanted here. The path functions keep no state:
 * projectRelativePath() uses validateFilePath() as its test for junk, and the two working-folder
 * functions share one reading of "path".
 */
#include "services/tools/ToolArguments.h"

#include "platform/PlatformPaths.h"
#include "platform/Text.h"
#include "platform/PathText.h"
#include "services/foundation/RunProjectFolder.h"
#include "services/foundation/WorkspacePath.h"

#include <QDir>
#include <QMetaType>
#include <QRegularExpression>
#include <QVariant>
#include <cmath>

namespace ToolExecutor {

namespace {

// Bool is left out on purpose of the callers: QVariant would convert true to 1, and a flag must
// not pass for a number.
bool isIntegerType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

QString str(const ToolArgs& args, const QString& key, const QString& fallback)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd())
        return fallback;
    const QVariant& value = *it;
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Needs its own branch ahead of the general one: toLongLong() cannot hold values above the
    // qint64 maximum.
    if (value.typeId() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    if (isIntegerType(value))
        return QString::number(value.toLongLong());
    if (isFloatingType(value)) {
        // Cuts toward zero: 3.9 reads as "3" and -3.9 as "-3". The upper bound below is exclusive
        // because 2^63 is itself a double, one past the largest qint64, and casting it would be
        // undefined.
        const double number = std::trunc(value.toDouble());
        // Infinite, not a number, or beyond 64 bits: no integer text exists.
        if (!std::isfinite(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            return fallback;
        return QString::number(qint64(number));
    }
    return fallback;
}

QString strElse(const ToolArgs& args, const QString& key, const QString& otherKey)
{
    // A number counts as text here: 0 under `key` reads as "0", which is not empty and so wins
    // over `otherKey`.
    const QString text = str(args, key);
    return text.isEmpty() ? str(args, otherKey) : text;
}

qint64 integer(const ToolArgs& args, const QString& key, qint64 fallback)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd())
        return fallback;
    const QVariant& value = *it;
    if (value.typeId() == QMetaType::ULongLong) {
        const qulonglong number = value.toULongLong();
        // A value too large for qint64 gives the fallback instead of wrapping to a negative
        // number.
        return number <= qulonglong(std::numeric_limits<qint64>::max()) ? qint64(number) : fallback;
    }
    if (isIntegerType(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString) {
        // Stricter than toLongLong(), which skips white space at the ends: " 42 " gives the
        // fallback.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString();
        if (!digits.match(text).hasMatch())
            return fallback;
        bool ok = false;
        const qint64 number = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toLongLong(&ok, 10);
        // Digits alone do not prove that the number fits: "9223372036854775808" matches the
        // pattern but overflows, and gives the fallback.
        return ok ? number : fallback;
    }
    // A floating value ends here too, even a whole one such as 5.0, whereas str() would cut it to
    // an integer text.
    return fallback;
}

std::optional<double> floating(const ToolArgs& args, const QString& key)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd())
        return std::nullopt;
    const QVariant& value = *it;
    if (isFloatingType(value) || isIntegerType(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
            return std::nullopt;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> boolean(const ToolArgs& args, const QString& key)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

std::optional<QString> nilIfEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString fixPlaceholders(const QString& value)
{
    static const QStringList placeholders{
        QStringLiteral("<path>"),          QStringLiteral("<filepath>"),      QStringLiteral("<file_path>"),
        QStringLiteral("<filename>"),      QStringLiteral("<project_path>"),  QStringLiteral("<absolute_path>"),
        QStringLiteral("<relative_path>"),
    };
    // Only a value that is a placeholder as a whole is emptied: "<PATH>" is, in any case, while
    // "<path>/a.txt" goes on to the replacements and keeps its tag.
    if (placeholders.contains(Text::trimmed(value).toLower()))
        return {};
    const QString home = PlatformPaths::home();
    QString repaired = value;
    // With the home folder "/home/me", the texts "/home/<your_username>/a", "~/a" and "$HOME/a"
    // all become "/home/me/a".
    repaired.replace(QStringLiteral("<your_username>"), PathText::lastComponent(home));
    repaired.replace(QLatin1Char('~'), home);
    repaired.replace(QStringLiteral("$HOME"), home);
    return repaired;
}

QVariant projectRelativePath(const QVariant& path, const std::optional<WorkspacePath>& projectRoot)
{
    // The folders that hold projects are no project: a run in one of them has none.
    if (path.typeId() != QMetaType::QString || !RunProjectFolder::isOwnProject(projectRoot))
        return path;
    // Relies on isOwnProject() having refused an absent root; dereferencing an empty optional is
    // undefined.
    const QString& root = *projectRoot;
    // validateFilePath() serves below only as a yes or no, its message dropped, so the tool kind
    // can stay empty.
    const QString text = path.toString();
    // Junk the file tools refuse with a text of their own stays as it came.
    if (QDir::isAbsolutePath(text) || validateFilePath(text, QString()))
        return path;
    // Also folds "." and doubled slashes: "./src//a.swift" under "/p" becomes "/p/src/a.swift".
    return QDir::cleanPath(root + QLatin1Char('/') + text);
}

std::optional<QString> validateFilePath(const QString& path, const QString& kind)
{
    const QString t = Text::trimmed(path);
    if (t.isEmpty())
        return QStringLiteral("Error: missing file path for ") + kind
            + QStringLiteral(" — model sent a placeholder; use a real path under the project.");
    if (t == QLatin1String("<") || (t.startsWith(QLatin1Char('<')) && !t.contains(QLatin1Char('/'))))
        return QStringLiteral("Error: invalid path \"") + t
            + QStringLiteral("\" — model sent XML junk; retry with ContentView.swift or another real file.");
    // A path that starts with "/" may hold both signs: "/tmp/a<b>.txt" passes, "src/a<b>.txt" does
    // not.
    if (t.contains(QLatin1Char('<')) && t.contains(QLatin1Char('>')) && !t.startsWith(QLatin1Char('/')))
        return QStringLiteral("Error: invalid path \"") + t
            + QStringLiteral("\" — use an absolute or project-relative path, not XML tags.");
    return std::nullopt;
}

namespace {

// The non-empty text of the "path" argument, or none.
std::optional<QString> pathArgument(const ToolArgs& args)
{
    // Unlike str(), this turns no number into text: a "path" of 42 counts as absent.
    const auto path = args.constFind(QStringLiteral("path"));
    if (path != args.constEnd() && path->typeId() == QMetaType::QString && !path->toString().isEmpty())
        return path->toString();
    return std::nullopt;
}

} // namespace

QString workingPath(const ToolArgs& args, const std::optional<QString>& projectRoot)
{
    return pathArgument(args).value_or(projectRoot.value_or(QStringLiteral(".")));
}

WorkspacePath workingFolder(const ToolArgs& args, const std::optional<WorkspacePath>& projectRoot)
{
    // Same order of choice as in workingPath(); change both together, or one call could name two
    // folders.
    if (const std::optional<QString> path = pathArgument(args))
        return WorkspacePath(*path);
    return projectRoot ? *projectRoot : WorkspacePath(QStringLiteral("."));
}

} // namespace ToolExecutor
