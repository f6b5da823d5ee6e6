/*
 * Checks the tool catalogue that OllamaTools::definitions returns: its size and order, the JSON
 * shape of the entries, the argument schemas, the punctuation of descriptions and the shorter list
 * offered for programming prompts. The small helpers unwrap an entry's inner "function" object,
 * and the tests compare what they find with literal counts and name lists. Adding, removing or
 * reordering a tool therefore means updating several expectations together. Without a prompt the
 * catalogue is complete; with one, the result also depends on whether a ProgrammingTaskTest
 * service is installed at that moment.
 */
#include "services/tools/OllamaTools.h"
#include "support/DeclaredTools.h"
#include "support/FakeProgrammingTaskTest.h"
#include "support/ScopedService.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// Qt's JSON conversions return empty values on a missing key or a wrong type, so a malformed entry
// comes back as an empty object and fails the caller's comparison instead of crashing.
QJsonObject function(const QJsonValue& entry)
{
    return entry.toObject().value("function").toObject();
}

// Keeps the order and any duplicates, and adds an empty string for an entry without a name, so the
// result is as long as the input.
QStringList namesOf(const QJsonArray& entries)
{
    QStringList names;
    for (const QJsonValue& entry : entries)
        names.append(function(entry).value("name").toString());
    return names;
}

// Searches a freshly fetched catalogue. An unknown name is recorded with ADD_FAILURE, because the
// fatal gtest macros cannot be used in a function that returns a value; the test runs on with an
// empty object but is already marked failed.
QJsonObject tool(const QString& name)
{
    for (const QJsonValue& entry : OllamaTools::definitions()) {
        if (function(entry).value("name") == name)
            return function(entry);
    }
    ADD_FAILURE() << "no tool " << name.toStdString();
    return {};
}

// Works on its own copy, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}


// The catalogue as the application builds it from every area's declarations.
class OllamaToolsTest : public DeclaredToolsTest {};

} // namespace

// The catalogue as the model receives it: dumped to JSON and read back, so the counts
// are those of the wire form.
TEST_F(OllamaToolsTest, CatalogueShapeAndCounts)
{
    const QJsonArray catalogue =
        QJsonDocument::fromJson(QJsonDocument(OllamaTools::definitions()).toJson(QJsonDocument::Compact)).array();
    ASSERT_EQ(catalogue.size(), 70);
    const QStringList names = namesOf(catalogue);
    // The set drops duplicates, so 70 here as well as above means that no two tools share a name.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 70);
    EXPECT_EQ(names.first(), "run_terminal");
    EXPECT_EQ(names.last(), "web_search");
    // Positions 10 to 17, counted from zero: with the first and last names this pins the order in
    // the middle too.
    EXPECT_EQ(names.mid(10, 8), QStringList({"reindex_codebase", "mcp_list_tools", "mcp_call_tool", "review_pull_request",
                                            "ssh_run", "glob_files", "index_repo", "scaffold_project"}));

    // Filled over the whole loop and compared after it, with the two lists in catalogue order.
    int properties = 0;
    int integers = 0;
    QStringList nothingRequired;
    QStringList noProperties;
    for (const QJsonValue& value : catalogue) {
        const QJsonObject entry = value.toObject();
        const QString name = function(entry).value("name").toString();
        EXPECT_EQ(sorted(entry.keys()), QStringList({"function", "type"})) << name.toStdString();
        EXPECT_EQ(entry.value("type"), "function");
        EXPECT_EQ(sorted(function(entry).keys()), QStringList({"description", "name", "parameters"}));
        EXPECT_FALSE(function(entry).value("description").toString().isEmpty()) << name.toStdString();
        EXPECT_FALSE(function(entry).value("description").toString().contains(u'\n')) << name.toStdString();
        const QJsonObject parameters = function(entry).value("parameters").toObject();
        EXPECT_EQ(sorted(parameters.keys()), QStringList({"properties", "required", "type"})) << name.toStdString();
        EXPECT_EQ(parameters.value("type"), "object");
        // Fatal on purpose: toObject() and toArray() would turn a wrong type into an empty
        // container, and the tool would be counted as one without arguments.
        ASSERT_TRUE(parameters.value("properties").isObject()) << name.toStdString();
        ASSERT_TRUE(parameters.value("required").isArray()) << name.toStdString();
        const QJsonObject props = parameters.value("properties").toObject();
        for (const QString& key : props.keys()) {
            const QJsonObject schema = props.value(key).toObject();
            // The whole schema object is compared, so a property carrying anything besides its
            // type, such as a description, fails here.
            const bool known = schema == QJsonObject{{"type", "string"}} || schema == QJsonObject{{"type", "integer"}};
            EXPECT_TRUE(known) << name.toStdString() << "." << key.toStdString();
            integers += schema.value("type") == "integer";
        }
        // A required argument that is not declared under properties could never be described to
        // the model.
        for (const QJsonValue& key : parameters.value("required").toArray())
            EXPECT_TRUE(props.contains(key.toString())) << name.toStdString() << " requires " << key.toString().toStdString();
        properties += props.size();
        if (parameters.value("required").toArray().isEmpty())
            nothingRequired.append(name);
        if (props.isEmpty())
            noProperties.append(name);
    }
    EXPECT_EQ(properties, 145);
    EXPECT_EQ(integers, 16);
    // The list below names 25 tools, and 70 - 25 leaves 45 with at least one required argument.
    EXPECT_EQ(70 - nothingRequired.size(), 45);
    EXPECT_EQ(nothingRequired,
              QStringList({"reindex_codebase", "mcp_list_tools", "review_pull_request", "index_repo", "open_xcode",
                           "xcode_run", "xcode_fix_signing", "xcode_parse_build_log", "generate_project_pdf",
                           "stop_windows_project", "scan_network", "list_serial_ports", "scaffold_mock_server",
                           "mars_mission_plan", "browser_snapshot", "browser_click", "browser_wait", "browser_inspect",
                           "browser_audit", "browser_measure", "browser_fix_suggest", "list_cron", "check_apache",
                           "firewall_status", "web_search"}));
    // These eight also appear in the list above, as a tool without properties has nothing it could
    // require.
    EXPECT_EQ(noProperties, QStringList({"mcp_list_tools", "stop_windows_project", "list_serial_ports", "browser_snapshot",
                                         "browser_audit", "browser_measure", "browser_fix_suggest", "list_cron"}));
}

TEST_F(OllamaToolsTest, PropertiesSharedAndDifferingBetweenTools)
{
    EXPECT_EQ(tool("codebase_search").value("parameters"), tool("semantic_search").value("parameters"));
    EXPECT_TRUE(tool("codebase_search").value("description").toString().contains("Alias"));

    // A missing tool, key or type ends in an empty string, which matches neither "string" nor
    // "integer". The same key may differ in type between tools, as port does below.
    const auto typeOf = [](const char* name, const char* key) {
        return tool(name).value("parameters")["properties"][key]["type"].toString();
    };
    EXPECT_EQ(typeOf("serial_write", "port"), "string");
    EXPECT_EQ(typeOf("serial_read", "port"), "string");
    EXPECT_EQ(typeOf("scaffold_mock_server", "port"), "integer");
    EXPECT_EQ(typeOf("read_file", "max_lines"), "integer");
    EXPECT_EQ(tool("generate_image").value("parameters")["properties"].toObject().size(), 10);
    // Array equality covers the order of the required arguments as well as their names.
    EXPECT_EQ(tool("deploy_web_fix").value("parameters")["required"].toArray(),
              QJsonArray({"path", "host", "remote_path"}));
}

// The descriptions travel as UTF-8, their dashes and arrow intact.
TEST_F(OllamaToolsTest, DescriptionsKeepTheirPunctuation)
{
    // U+2014 is one QChar; UTF-8 text misread as Latin-1 would hold three other characters in its
    // place.
    for (const char* name : {"search_files", "xcode_fix_signing", "fix_web_browser", "analyze_image"})
        EXPECT_TRUE(tool(name).value("description").toString().contains(QChar(0x2014))) << name;
    EXPECT_EQ(tool("xcode_run").value("description").toString(),
              QString::fromUtf8("Open Xcode, build scheme, launch .app or trigger Product \u2192 Run. Fix signing first if needed."));
    EXPECT_TRUE(QJsonDocument(OllamaTools::definitions()).toJson().contains("Product \xe2\x86\x92 Run"));
    EXPECT_TRUE(tool("web_search").value("description").toString().startsWith("Search the live web (DuckDuckGo + "));
    EXPECT_TRUE(tool("generate_image").value("description").toString().startsWith("AI image via SD WebUI. Args: size_preset"));
}

TEST_F(OllamaToolsTest, BuildToolsOfferedToProgrammingTasksInCatalogueOrder)
{
    const QSet<QString> build = OllamaTools::buildToolNames();
    EXPECT_EQ(build.size(), 15);
    // The set has no defined order, so only membership is checked here; the order is checked at
    // the end of the test.
    const QStringList all = namesOf(OllamaTools::definitions());
    for (const QString& name : build)
        EXPECT_TRUE(all.contains(name)) << name.toStdString();

    {
        // Until the start-up test is installed, every prompt gets the whole catalogue.
        const QJsonArray tools = OllamaTools::definitions("build me a notes app");
        EXPECT_EQ(tools.size(), 70);
    }
    // Replaces the service until the end of the test. The fake accepts a prompt containing "app":
    // the weather question does not and keeps all 70 tools, while the notes prompt, which got 70
    // above, now gets 15.
    const ScopedService<ProgrammingTaskTest> scope(
        std::make_shared<FakeProgrammingTaskTest>([](const QString& prompt) { return prompt.contains("app"); }));
    EXPECT_EQ(OllamaTools::definitions("what is the weather in Oslo?"), OllamaTools::definitions());
    EXPECT_EQ(namesOf(OllamaTools::definitions("build me a notes app")),
              QStringList({"run_terminal", "read_file", "write_file", "edit_file", "list_directory", "create_directory",
                           "delete_path", "search_files", "glob_files", "build_project", "run_project_tests",
                           "open_xcode", "xcode_run", "xcode_fix_signing", "launch_mac_app"}));
}
