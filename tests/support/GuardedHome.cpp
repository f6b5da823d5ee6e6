/*
 * Builds the tree of guarded and readable files, then gives each guarded file two aliases. The
 * three lists `hidden`, `links` and `backups` run in parallel: index i names the same file in
 * each. The files are written before the links, because a hard link needs an existing source.
 * Failures are reported with EXPECT, so the constructor runs on to its end after one.
 */
#include "support/GuardedHome.h"

#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <unistd.h>

GuardedHome::GuardedHome()
{
    home = PlatformPaths::home();
    project = home + QStringLiteral("/DUZIVE/Projects/App");
    hidden = {
        PlatformPaths::applicationSupport() + QStringLiteral("/secrets.json"),
        PlatformPaths::config() + QStringLiteral("/defaults.json"),
        home + QStringLiteral("/.ssh/id_ed25519"),
        home + QStringLiteral("/.aws/credentials"),
        project + QStringLiteral("/.vault/credentials.map.enc"),
    };
    readable = {
        home + QStringLiteral("/Documents/plan.txt"),
        project + QStringLiteral("/README.md"),
        home + QStringLiteral("/.ssh/config"),
        home + QStringLiteral("/.ssh/known_hosts"),
        home + QStringLiteral("/.ssh/id_ed25519.pub"),
        // A work folder inside DUZIVE's own: a pulled cloud project.
        DuziveInstallLayout::cloudTempRoot() + QStringLiteral("/Shared/notes.txt"),
    };
    for (const QString& file : hidden)
        EXPECT_TRUE(writeTestFile(file, kSecret)) << file.toStdString();
    for (const QString& file : readable)
        EXPECT_TRUE(writeTestFile(file, kOrdinary)) << file.toStdString();
    QDir().mkpath(home + QStringLiteral("/Documents/links"));
    QDir().mkpath(home + QStringLiteral("/Backups"));
    for (const QString& file : hidden) {
        // The size is read before the append, so it is this file's index in `hidden`: the first
        // link is "0-secrets.json", the fourth "3-credentials". The number keeps two files with
        // the same base name apart.
        const QString name = QString::number(links.size()) + u'-' + QFileInfo(file).fileName();
        links << home + QStringLiteral("/Documents/links/") + name;
        EXPECT_TRUE(QFile::link(file, links.last())) << links.last().toStdString();
        backups << home + QStringLiteral("/Backups/") + name;
        // A hard link needs both paths on one file system, which holds as long as everything lies
        // under the same home.
        EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(backups.last()).constData()), 0)
            << backups.last().toStdString();
    }
}
