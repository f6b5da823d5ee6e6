/*
 * Builds a starter level as JSON text by joining ready-made lines, which keeps the keys in the
 * written order where a QJsonObject would sort them. The caller's texts go through literal() for
 * escaping; positions, enemies and objects are fixed text.
 */
#include "services/games/GameLevel.h"

#include "services/games/GameScaffolder.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace GameLevel {

namespace {

// One JSON text literal, quotes and escapes included.
QByteArray literal(const QString& text)
{
    // QJsonDocument holds an array or an object, not a bare string, so the text is wrapped as
    // ["a"] and the outer brackets are cut off, leaving "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray member(const char* key, const QByteArray& value)
{
    // The value goes in unescaped, so it must already be valid JSON.
    return QByteArrayLiteral("  \"") + key + QByteArrayLiteral("\": ") + value;
}

} // namespace

QString fileName(const QString& levelName)
{
    // The same characters a game's folder name keeps.
    return GameScaffolder::folderName(levelName) + QStringLiteral(".json");
}

QByteArray json(const QString& levelName, const QString& description)
{
    const QList<QByteArray> members{
        member("name", literal(levelName)),
        member("description", literal(QString(description).replace(QLatin1Char('"'), QLatin1Char('\'')))),
        member("spawn", "[0, 1, 0]"),
        member("enemies", R"([{"type": "basic", "pos": [5, 1, 5]}])"),
        member("objects", R"([{"type": "crate", "pos": [2, 0, 3]}])"),
        member("goal", "[10, 1, 10]"),
    };
    QByteArray text = "{\n";
    for (qsizetype i = 0; i < members.size(); ++i)
        text += members.at(i) + (i + 1 < members.size() ? ",\n" : "\n");
    return text + "}";
}

} // namespace GameLevel
