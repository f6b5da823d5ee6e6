/*
 * Compares the generated port with expected files kept on disk, then checks that the files still
 * work as the formats they claim to be. portFiles reads a port into a map from relative path to
 * content, with the project's own path replaced, so that the comparison holds wherever the test
 * home lies. The same two folder names, one ordinary and one full of special characters, serve
 * both the comparison and the parsing.
 */
#include "WindowsPortFixture.h"

#include "services/distribution/WindowsPortEscaping.h"
#include "services/distribution/WindowsPortGenerator.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>

namespace {

// The build passes the folder in as a macro that must expand to a string literal.
const QString kGoldenDir = QStringLiteral(DUZIVE_WINDOWS_PORT_DATA_DIR);

// An ordinary name, and one with a quote, an ampersand, a dollar and a line break.
struct NameCase {
    // The folder below kGoldenDir that holds the expected files for this name.
    const char* golden;
    const char* folder;
};
const NameCase kNames[] = {
    {"ordinary", "my cool-app 2"},
    {"special", "Tom's \"Q&A\" $5\nShop"},
};

// Every file the generator writes, by its path in the project; the project's own path
// stands as "@ROOT@" so the texts do not depend on where the test runs.
QMap<QString, QByteArray> portFiles(const QString& root)
{
    // The map sorts by path, so the order in which the folder is walked does not matter to the
    // comparison.
    QMap<QString, QByteArray> files;
    // Hidden files are included, otherwise a generated dot file would go unchecked.
    QDirIterator it(root + "/Windows", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be read is left out and then shows up as a missing path when the keys
        // are compared.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        // The path occurs in two forms. In JSON the quotes and the line break of the special name
        // are escaped, so replacing the raw path alone would miss it there.
        bytes.replace(WindowsPortEscaping::json(root).toUtf8(), "@ROOT@");
        bytes.replace(root.toUtf8(), "@ROOT@");
        // Cuts off the root and its slash, which leaves a key such as "Windows/installer.iss".
        files.insert(path.mid(root.size() + 1), bytes);
    }
    return files;
}

class WindowsPortTemplatesTest : public WindowsPortFixture {};

TEST_F(WindowsPortTemplatesTest, EveryFileByteForByte)
{
    // DUZIVE_WRITE_GOLDEN=1 rewrites the expected files from what is generated now.
    const bool rewrite = qgetenv("DUZIVE_WRITE_GOLDEN") == "1";
    for (const NameCase& name : kNames) {
        SCOPED_TRACE(name.golden);
        const QString root = makeProject(QString::fromUtf8(name.folder));
        ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
        const QMap<QString, QByteArray> files = portFiles(root);
        const QString goldenRoot = kGoldenDir + "/" + name.golden;
        if (rewrite) {
            // Clearing the folder first removes expected files that are no longer generated. The
            // test then goes on and compares against what it has just written.
            QDir(goldenRoot).removeRecursively();
            for (auto it = files.begin(); it != files.end(); ++it)
                ASSERT_TRUE(writeTestFile(goldenRoot + "/" + it.key(), it.value()));
        }
        QMap<QString, QByteArray> expected;
        QDirIterator golden(goldenRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (golden.hasNext()) {
            const QString path = golden.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            expected.insert(path.mid(goldenRoot.size() + 1), file.readAll());
        }
        // The paths are compared before the contents, so a file too many or too few ends the test
        // with the list of names.
        ASSERT_EQ(files.keys(), expected.keys());
        for (auto it = files.begin(); it != files.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(it.value().toStdString(), expected.value(it.key()).toStdString());
            // These two rules are checked apart from the expected files, so rewriting those cannot
            // let a final line break or a carriage return slip in.
            EXPECT_FALSE(it.value().endsWith('\n'));
            EXPECT_FALSE(it.value().contains('\r'));
        }
    }
}

TEST_F(WindowsPortTemplatesTest, EscapedFilesStillParseAndCarryTheName)
{
    const QString folder = QString::fromUtf8(kNames[1].folder);
    const QString root = makeProject(folder);
    ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
    // Only letters and digits of the folder name survive in the identifier: quotes, ampersand,
    // dollar, blanks and the line break are gone.
    const QString sources = root + "/Windows/src/TomsQA5Shop.Windows";
    const QString shown = QStringLiteral("Tom's \"Q&A\" $5Shop"); // the line break dropped

    for (const char* file : {"TomsQA5Shop.Windows.csproj", "App.xaml", "AppShell.xaml", "MainPage.xaml"}) {
        SCOPED_TRACE(file);
        QXmlStreamReader xml(readText(sources + "/" + file));
        QStringList texts;
        // The loop also ends at a parse error, so hasError has to be asked afterwards to tell that
        // from the end of the document.
        while (!xml.atEnd()) {
            xml.readNext();
            // Text and attribute values are both collected, already unescaped by the reader,
            // because the name may stand in either.
            if (xml.isCharacters() && !xml.isWhitespace())
                texts << xml.text().toString();
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                texts << attribute.value().toString();
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        if (QLatin1String(file) == QLatin1String("MainPage.xaml")) {
            EXPECT_TRUE(texts.contains(shown + " Windows Scaffold")) << texts.join(" | ").toStdString();
        }
        if (QLatin1String(file) == QLatin1String("TomsQA5Shop.Windows.csproj")) {
            EXPECT_TRUE(texts.contains(shown));
        }
    }

    QJsonParseError error;
    const QJsonDocument manifest = QJsonDocument::fromJson(readText(root + "/Windows/port_manifest.json").toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // The manifest keeps the folder name with its line break, unlike the display name above, since
    // JSON can carry it.
    EXPECT_EQ(manifest.object().value("project").toString(), folder);
    EXPECT_EQ(manifest.object().value("macRoot").toString(), root);
    // An exact time can be expected only if the generator takes it from a clock that is fixed for
    // the test.
    EXPECT_EQ(manifest.object().value("generatedAt").toString(), "2027-01-15T08:00:00Z");

    // Inno Setup has no escape for a quote inside its preprocessor strings.
    EXPECT_TRUE(readText(root + "/Windows/installer.iss").contains("#define MyAppName \"Tom's Q&A $5Shop\"\n"));
}

TEST_F(WindowsPortTemplatesTest, InstallersLinkThePublishedProgramAndOwnTheirUninstallEntry)
{
    const QString first = makeProject("my cool-app 2");
    const QString second = makeProject("Other App");
    ASSERT_TRUE(WindowsPortGenerator::generatePort(first).ok);
    ASSERT_TRUE(WindowsPortGenerator::generatePort(second).ok);

    const QString iss = readText(first + "/Windows/installer.iss");
    const QString nsi = readText(first + "/Windows/installer.nsi");
    // Both installers must name the same program file, or the shortcut would point at something
    // that was not installed.
    EXPECT_TRUE(iss.contains("#define MyAppExeName \"Mycoolapp2.Windows.exe\"\n"));
    EXPECT_TRUE(nsi.contains("CreateShortCut \"$DESKTOP\\${APPNAME}.lnk\" \"$INSTDIR\\Mycoolapp2.Windows.exe\"\n"));
    // The id ends in the upper-cased identifier, so two ports differ in it and do not share an
    // uninstall entry. The doubled brace is Inno Setup's way to write a single one.
    EXPECT_TRUE(iss.contains("AppId={{C18CE75F-9A13-4DDB-B2D8-MYCOOLAPP2}\n"));
    EXPECT_TRUE(readText(second + "/Windows/installer.iss").contains("AppId={{C18CE75F-9A13-4DDB-B2D8-OTHERAPP}\n"));
    EXPECT_TRUE(nsi.contains("OutFile \"dist\\Mycoolapp2-Windows-Setup.exe\"\n"));
}

} // namespace
