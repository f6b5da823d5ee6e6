/*
 * Compares the tool catalogue, the programming subset and the name table with JSON snapshots on
 * disk. Each test reads its own snapshot, so none depends on another having run.
 */
#include "services/tools/OllamaTools.h"
#include "services/tools/ToolDispatchTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

// The catalogue, the programming subset and the accepted names as they stood when every
// tool came to be declared by its area, kept in tests/tools/data: what is built from the
// declarations must equal them exactly.
namespace {

// A failed open is reported, but the function still returns, with empty content, because a fatal
// assertion cannot be used in a function that returns a value.
QByteArray captured(const char* name)
{
    QFile file(QStringLiteral(DUZIVE_TOOL_CAPTURE_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QStringList capturedNames(const char* name)
{
    QStringList names;
    for (const QJsonValue& value : QJsonDocument::fromJson(captured(name)).array())
        names.append(value.toString());
    return names;
}

} // namespace

TEST(ToolCatalogueCapture, CatalogueEqualsTheCapturedOneByteForByte)
{
    const QByteArray built = QJsonDocument(OllamaTools::definitions()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(built.toStdString(), captured("tools-catalogue.json").toStdString());
}

TEST(ToolCatalogueCapture, ProgrammingSubsetEqualsTheCapturedOne)
{
    const QStringList expected = capturedNames("programming-tools.json");
    // An unreadable snapshot gives an empty list, which stops the test here.
    ASSERT_EQ(expected.size(), 15);
    EXPECT_EQ(OllamaTools::buildToolNames(), QSet<QString>(expected.begin(), expected.end()));

    // The set comparison ignores order. Walking the catalogue checks that these tools also appear
    // in it in the captured order.
    QStringList subset;
    for (const QJsonValue& entry : OllamaTools::definitions()) {
        const QString name = entry.toObject().value(QLatin1String("function")).toObject().value(QLatin1String("name")).toString();
        if (OllamaTools::buildToolNames().contains(name))
            subset.append(name);
    }
    EXPECT_EQ(subset, expected);
}

TEST(ToolCatalogueCapture, AcceptedNamesAndTheirMainNamesEqualTheCapturedTable)
{
    // The first name of a row is the main one: a row ["a","b"] becomes a to a and b to a.
    QHash<QString, QString> expected;
    for (const QJsonValue& row : QJsonDocument::fromJson(captured("accepted-names.json")).array()) {
        const QJsonArray names = row.toArray();
        for (const QJsonValue& name : names)
            expected.insert(name.toString(), names.first().toString());
    }
    ASSERT_EQ(expected.size(), 105);

    QHash<QString, QString> actual;
    for (const QString& name : ToolExecutor::acceptedToolNames())
        actual.insert(name, ToolExecutor::mainToolName(name).value_or(QString()));
    EXPECT_EQ(actual, expected);
}
