#include "GamesFixture.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// A name and a genre that would break out of every kind of literal, comment and element.
const QString kName = QStringLiteral("Evil\"Game\\ $HOME `x` </script><b>x</b> ' \u2028\r\nprint(\"pwned\") */");
const QString kGenre = QStringLiteral("genre\" + alert(1) + \"\nimport os  # '''\t${x}");

class GameTemplateSafetyTest : public GamesFixture {
protected:
    QString scaffoldHostile(const QString& engine)
    {
        const QString report = GameScaffolder::scaffold(engine, kName, kGenre, games).text;
        EXPECT_TRUE(report.startsWith("✅")) << report.toStdString();
        return games + "/" + GameScaffolder::folderName(kName);
    }

    // The text of the double-quoted literal on the line starting with `prefix`, decoded as
    // the languages' shared escapes read it (JSON's are the same ones).
    static QString literalAfter(const QString& file, const QString& prefix)
    {
        for (const QString& line : readText(file).split('\n')) {
            const QString trimmed = line.trimmed();
            if (!trimmed.startsWith(prefix))
                continue;
            const qsizetype open = trimmed.indexOf('"', prefix.size() - 1);
            const qsizetype close = trimmed.lastIndexOf('"');
            const QByteArray json = "[" + trimmed.mid(open, close - open + 1).toUtf8() + "]";
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(json, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
            return document.array().at(0).toString();
        }
        ADD_FAILURE() << "no line " << prefix.toStdString() << " in " << file.toStdString();
        return {};
    }
};

TEST_F(GameTemplateSafetyTest, ScriptsCompileAndKeepTheNameInsideTheirLiterals)
{
    // Python: compiles, and the two constants are the texts exactly.
    const QString pygame = scaffoldHostile("pygame");
    const ProgramRun compiled = runProgram("python3", {"-m", "py_compile", pygame + "/main.py"});
    EXPECT_EQ(compiled.exitCode, 0) << compiled.output.toStdString();
    const ProgramRun constants = runProgram(
        "python3", {"-c",
                    "import ast,json,sys\n"
                    "tree = ast.parse(open(sys.argv[1], encoding='utf-8').read())\n"
                    "values = {t.id: n.value.value for n in tree.body if isinstance(n, ast.Assign)"
                    " for t in n.targets if isinstance(t, ast.Name) and isinstance(n.value, ast.Constant)}\n"
                    "print(json.dumps([values['TITLE'], values['GENRE']]))",
                    pygame + "/main.py"});
    EXPECT_EQ(QJsonDocument::fromJson(constants.output.toUtf8()).array(), (QJsonArray{kName, kGenre}))
        << constants.output.toStdString();

    // JavaScript: both files parse, and the logged text is the name exactly.
    const QString web = scaffoldHostile("web_3d");
    ASSERT_TRUE(QFile::copy(web + "/game.js", web + "/game.mjs"));
    EXPECT_EQ(runProgram("node", {"--check", web + "/game.mjs"}).exitCode, 0);
    const QString pacman = scaffoldHostile("pacman_2d");
    EXPECT_EQ(runProgram("node", {"--check", pacman + "/pacman.js"}).exitCode, 0);
    const ProgramRun pacmanLog = runProgram(
        "node", {"-e",
                 "const src = require('fs').readFileSync(process.argv[1], 'utf8');"
                 "const line = src.split('\\n').find(l => l.trim().startsWith('console.log('));"
                 "console.log = (t) => process.stdout.write(JSON.stringify(t));"
                 "eval(line);",
                 pacman + "/pacman.js"});
    EXPECT_EQ(QJsonDocument::fromJson("[" + pacmanLog.output.toUtf8() + "]").array().at(0).toString(),
              kName + " Pac-Man ready");
}

TEST_F(GameTemplateSafetyTest, ConfigsMarkupAndCommentsStayInert)
{
    // Godot: the config values and the printed line decode to the texts; the doc comment
    // stays one line.
    const QString godot = scaffoldHostile("godot_3d");
    EXPECT_EQ(literalAfter(godot + "/project.godot", "config/name="), kName);
    EXPECT_EQ(literalAfter(godot + "/project.godot", "config/description="), kGenre + " — AI-generated 3D game");
    EXPECT_EQ(literalAfter(godot + "/scripts/GameManager.gd", "print("), kName + " loaded — genre: " + kGenre);
    const QStringList player = readText(godot + "/scripts/Player.gd").split('\n');
    EXPECT_TRUE(player.at(1).startsWith("## Evil")) << player.at(1).toStdString();
    EXPECT_EQ(player.at(2), "");
    EXPECT_EQ(player.at(3), "const SPEED = 5.0");
    // The level file is JSON whatever the genre holds, keys in their order.
    const QByteArray level = readBytes(godot + "/levels/level1.json");
    EXPECT_TRUE(level.startsWith("{\"name\":\"Level 1\",\"description\":\"")) << level.toStdString();
    EXPECT_TRUE(level.endsWith(",\"spawn\":[0,2,0],\"goal\":[15,2,15]}"));
    EXPECT_EQ(QJsonDocument::fromJson(level).object().value("description").toString(), kGenre);
    // The manifest too.
    EXPECT_EQ(GameScaffolder::readManifest(godot), (GameManifest{"godot_3d", kName, kGenre}));

    // HTML: no element or script comes from the name.
    const QString web = scaffoldHostile("web_3d");
    const QString page = readText(web + "/index.html");
    EXPECT_EQ(page.count("<script"), 3);
    EXPECT_EQ(page.count("</script>"), 3);
    EXPECT_FALSE(page.contains("<b>x</b>"));
    EXPECT_TRUE(page.contains("&lt;/script&gt;&lt;b&gt;x&lt;/b&gt;"));
    EXPECT_EQ(literalAfter(web + "/game.js", "console.log("), kName + " — " + kGenre + " ready");

    // C#: the literals decode to the texts, the comment stays one line, the project is XML.
    const QString windows = scaffoldHostile("windows_csharp");
    EXPECT_EQ(literalAfter(windows + "/GameForm.cs", "Text = "), kName + " - Windows C#");
    EXPECT_EQ(literalAfter(windows + "/GameForm.cs", "g.DrawString("), kName + " | " + kGenre + " | arrows to nudge");
    const QStringList form = readText(windows + "/GameForm.cs").split('\n');
    EXPECT_TRUE(form.at(2).startsWith("// Evil"));
    EXPECT_EQ(form.at(3), "internal sealed class GameForm : Form");
    QFile csproj(windows + "/" + GameScaffolder::sanitizeProjectNameForCSharp(GameScaffolder::folderName(kName)) + ".csproj");
    ASSERT_TRUE(csproj.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&csproj);
    QStringList elements;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            elements.append(xml.name().toString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(elements.contains("UseWindowsForms"));
    const QString unity = scaffoldHostile("unity");
    EXPECT_EQ(literalAfter(unity + "/Assets/Scripts/GameManager.cs", "Debug.Log("), "AI Game Studio: " + kName);
    EXPECT_EQ(readText(unity + "/Assets/Scripts/GameManager.cs").split('\n').at(2), "");

    // SceneKit: the YAML value decodes to the name; the Swift literal escapes its quotes.
    const QString swift = scaffoldHostile("swift_3d");
    EXPECT_EQ(literalAfter(swift + "/project.yml", "PRODUCT_NAME:"), kName);
    EXPECT_TRUE(readText(swift + "/Sources/GameView.swift").contains("Text(verbatim: \"Evil\\\"Game\\\\ $HOME"));
}

TEST_F(GameTemplateSafetyTest, RomSourcesStillAssembleAndCompile)
{
    const QString report = GameROMStudio::scaffoldNewProject("Space Race", kGenre + "\n.byte 1", games).text;
    ASSERT_TRUE(report.startsWith("✅")) << report.toStdString();
    const QString dir = games + "/" + GameROMStudio::romFolderName("Space Race");
    // The hostile name reaches the comments of both sources.
    const QString rom = GameROMStudio::scaffoldNewProject(kName, kGenre, testHome.path("hostile")).text;
    ASSERT_TRUE(rom.startsWith("✅")) << rom.toStdString();
    const QString hostile = testHome.path("hostile") + "/" + GameROMStudio::romFolderName(kName);

    for (const QString& project : {dir, hostile}) {
        SCOPED_TRACE(project.toStdString());
        const ProgramRun assembled = runProgram("ca65", {"src/main.asm", "-o", "build/main.o"}, project);
        EXPECT_EQ(assembled.exitCode, 0) << assembled.output.toStdString();
        const ProgramRun compiled = runProgram("cl65", {"-t", "nes", "-O", "src/main.c", "-o", "build/c.nes"}, project);
        EXPECT_EQ(compiled.exitCode, 0) << compiled.output.toStdString();
        EXPECT_TRUE(readBytes(project + "/build/c.nes").startsWith("NES\x1A"));
    }
    // The comment lines took the genre's line break as a space.
    EXPECT_TRUE(readText(dir + "/src/main.asm").startsWith("; Space Race — genre\" + alert(1) + \" import os"));
    const QString page = readText(hostile + "/preview/index.html");
    EXPECT_FALSE(page.contains("<b>x</b>"));
}

} // namespace
