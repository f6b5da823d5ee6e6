#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// A quick overview of a project folder without any model: counts of files, folders and
// extensions, the top level, key source paths, a sample of paths and the project's
// signals, rendered as Markdown. Every build walks the folder afresh and writes the
// summary to ".vodozev/repo-index.json" in the project (which nothing reads back).
// Synchronous file work: worker threads only.
namespace RepoFileIndex {

inline constexpr int kKeyPathLimit = 80;
inline constexpr int kSampleLimit = 120;
inline constexpr int kTopLevelShown = 24;
inline constexpr int kExtensionsShown = 16;
inline constexpr char kFolder[] = ".vodozev";
inline constexpr char kFileName[] = "repo-index.json";

// Folders counted but never entered.
const QStringList& skipDirs();
// Extensions (lower case) whose files are key source paths.
const QStringList& keyExtensions();

struct Summary {
    QString root;
    QDateTime indexedAt;
    int totalFiles = 0;
    int totalDirs = 0;
    QMap<QString, int> extensionCounts; // "(no ext)" for files without one
    QStringList topLevel;
    QStringList keyPaths;
    QStringList projectSignals;
    QStringList sampleFiles;

    bool operator==(const Summary&) const = default;

    // "indexedAt" in seconds since 1 January 2001.
    QJsonObject toJson() const;
    static std::optional<Summary> fromJson(const QJsonObject& json);
};

// Walks `root` (normalised first). A missing root gives an empty summary with the one
// signal "missing root" and writes nothing.
Summary build(const QString& root);

// A negative `maxSample` shows no key paths.
QString formatMarkdown(const Summary& summary, int maxSample);

QString markdown(const QString& root, int maxSample);

QStringList detectSignals(const QString& root, const QMap<QString, int>& extensionCounts,
                          const QStringList& topLevel);

} // namespace RepoFileIndex
