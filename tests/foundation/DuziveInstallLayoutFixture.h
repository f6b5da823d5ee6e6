#pragma once

#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/RunningBundle.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// A per-test home with no install layout loaded, no bundle override and no
// DUZIVE_SOURCE_ROOT; everything is put back afterwards.
class DuziveInstallLayoutFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        m_hadSourceRoot = qEnvironmentVariableIsSet("DUZIVE_SOURCE_ROOT");
        m_sourceRoot = qgetenv("DUZIVE_SOURCE_ROOT");
        qunsetenv("DUZIVE_SOURCE_ROOT");
        DuziveInstallLayout::resetForTesting();
        RunningBundle::overrideForTesting({});
    }

    void TearDown() override
    {
        DuziveInstallLayout::resetForTesting();
        RunningBundle::overrideForTesting({});
        if (m_hadSourceRoot)
            qputenv("DUZIVE_SOURCE_ROOT", m_sourceRoot);
        else
            qunsetenv("DUZIVE_SOURCE_ROOT");
    }

    QString home() const { return testHome.home(); }
    QString inHome(const QString& relative) const { return testHome.home() + u'/' + relative; }

    static void makeDir(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }

    static void writeFile(const QString& path, const QByteArray& content = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }

    // Makes `folder` holding `entries`; an entry ending in "/" is a folder, any other a file.
    static void makeFolderWith(const QString& folder, const QStringList& entries)
    {
        makeDir(folder);
        for (const QString& entry : entries) {
            if (entry.endsWith(u'/'))
                makeDir(folder + "/" + entry);
            else
                writeFile(folder + "/" + entry);
        }
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A layout rooted at `root` (not saved).
    static DuziveInstallLayout::Layout layoutAt(const QString& root)
    {
        return {root, root + QStringLiteral("/DUZIVE.app"), root + QStringLiteral("/Projects"),
                root + QStringLiteral("/Data"), QStringLiteral("1.2.3"), 1'700'000'000.25};
    }

    // A usable install at `root`: its bundle folder exists and the layout is saved.
    static DuziveInstallLayout::Layout installAt(const QString& root)
    {
        const auto layout = layoutAt(root);
        QDir().mkpath(layout.appBundlePath);
        EXPECT_TRUE(DuziveInstallLayout::save(layout));
        return layout;
    }

private:
    bool m_hadSourceRoot = false;
    QByteArray m_sourceRoot;
};
