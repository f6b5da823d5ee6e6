#include "services/tools/OllamaTools.h"

#include "services/tools/ProgrammingTaskTest.h"
#include "services/tools/ToolRegistry.h"

#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace OllamaTools {

namespace {

// The two property schemas. Every property of the catalogue shares one of these two
// objects rather than holding a dictionary of its own.
QJsonObject propertySchema(const char* type)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}};
}

const QJsonObject& s()
{
    static const QJsonObject schema = propertySchema("string");
    return schema;
}

const QJsonObject& n()
{
    static const QJsonObject schema = propertySchema("integer");
    return schema;
}

QJsonObject entry(const ToolCatalogueEntry& tool)
{
    QJsonObject properties;
    for (const ToolParameter& parameter : tool.parameters)
        properties.insert(parameter.key, parameter.integer ? n() : s());
    const QJsonObject parameters{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("required"), QJsonArray::fromStringList(tool.required)},
    };
    const QJsonObject function{
        {QStringLiteral("name"), tool.name},
        {QStringLiteral("description"), tool.description},
        {QStringLiteral("parameters"), parameters},
    };
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("function")}, {QStringLiteral("function"), function}};
}

// What is built from the declared tools, with the registry generation it was built from.
struct Catalogue {
    quint64 generation = 0;
    bool built = false;
    QJsonArray all;
    QJsonArray buildSubset;
    QSet<QString> buildNames;
};

// Every declared catalogue entry in rank order; the build subset walked out of it, so
// that it keeps the catalogue's order and the very entries the catalogue holds.
Catalogue buildCatalogue(quint64 generation, const QList<ToolSpec>& declaredTools)
{
    Catalogue catalogue;
    catalogue.generation = generation;
    catalogue.built = true;
    QList<ToolCatalogueEntry> entries;
    for (const ToolSpec& declared : declaredTools) {
        entries.append(declared.catalogue);
        if (declared.offeredForProgramming)
            catalogue.buildNames.insert(declared.name);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ToolCatalogueEntry& a, const ToolCatalogueEntry& b) { return a.rank < b.rank; });
    for (const ToolCatalogueEntry& tool : entries) {
        const QJsonObject schema = entry(tool);
        catalogue.all.append(schema);
        if (catalogue.buildNames.contains(tool.name))
            catalogue.buildSubset.append(schema);
    }
    return catalogue;
}

// The catalogue of the registry's current generation, rebuilt when the registry changed.
// Worker threads read it, so the cache is taken under a lock and handed out as a copy
// (the arrays share their data).
Catalogue current()
{
    static QMutex mutex;
    static Catalogue cached;
    ToolRegistry& registry = ToolRegistry::shared();
    // The generation is read before the tools: a change in between leaves the cache
    // older than the registry, so that the next read builds again.
    const quint64 generation = registry.generation();
    QMutexLocker lock(&mutex);
    if (!cached.built || cached.generation != generation)
        cached = buildCatalogue(generation, registry.tools());
    return cached;
}

} // namespace

QJsonArray definitions()
{
    return current().all;
}

QSet<QString> buildToolNames()
{
    return current().buildNames;
}

QJsonArray definitions(const QString& prompt)
{
    const std::shared_ptr<ProgrammingTaskTest> test = ProgrammingTaskTest::registered();
    if (!test || !test->isProgrammingTask(prompt))
        return definitions();
    return current().buildSubset;
}

} // namespace OllamaTools
