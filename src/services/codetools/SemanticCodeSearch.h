#pragma once

#include "services/tools/ToolResult.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class CancelToken;

// Search of a project's code by meaning, with a literal text search behind it.
//
// The index: the project's source files cut into chunks of twelve lines, one embedding
// vector per chunk from an Ollama server, kept in "<root>/.vodozev/semantic-index.json"
// so that it travels with the project. It is built only on demand (the reindex tool, or
// a search that finds no usable index) and never refreshed by age.
//
// The search: the query is embedded with the index's model and ranked by cosine
// similarity; when that gives nothing (no server, no vectors, nothing above 0.25) grep
// answers instead. Neither looks at the index's own ".vodozev" files.
//
// Everything here blocks on HTTP, files or grep: worker threads only. Nothing is kept in
// memory between calls.
namespace SemanticCodeSearch {

inline constexpr int kChunkLines = 12;
inline constexpr int kChunkLimit = 1200;
inline constexpr int kPromptLimit = 2000;
inline constexpr int kSnippetLimit = 200;
inline constexpr int kSnippetShown = 160;
inline constexpr double kMinimumScore = 0.25;
// Larger source files are generated or minified and are not indexed.
inline constexpr qint64 kFileByteLimit = 2 * 1024 * 1024;
inline constexpr char kDefaultModel[] = "nomic-embed-text";

const QStringList& exts();

struct IndexEntry {
    QString path; // relative to the root
    int startLine = 1;
    QString text;
    std::optional<std::vector<double>> vector;

    bool operator==(const IndexEntry&) const = default;
    QJsonObject toJson() const;
    static std::optional<IndexEntry> fromJson(const QJsonObject& json);
};

struct IndexFile {
    QString root;
    QString model;
    QDateTime updatedAt;
    QList<IndexEntry> entries;

    QJsonObject toJson() const;
    static std::optional<IndexFile> fromJson(const QJsonObject& json);
};

struct Hit {
    QString path;
    int line = 0;
    QString snippet;
    double score = 0;
    QString method; // "embedding" or "grep"

    bool operator==(const Hit&) const = default;
    QJsonObject toJson() const;
    static std::optional<Hit> fromJson(const QJsonObject& json);
};

// ---- the index ----------------------------------------------------------------------

// "Indexed N chunks (M embedded via MODEL @ BASE)", or "Error: no indexable source files
// in ROOT". `built`, when given, receives the index also when it could not be saved.
ToolResult rebuildIndex(const QString& root, const CancelToken* cancel = nullptr, IndexFile* built = nullptr);

// The first server of the Ollama chain that answers "/api/tags", else the local-network
// host's.
QString ollamaBase(const CancelToken* cancel = nullptr);
QString embeddingModel(const QString& base, const CancelToken* cancel = nullptr);
std::optional<std::vector<double>> embed(const QString& text, const QString& base, const QString& model,
                                         const CancelToken* cancel = nullptr);

QList<IndexEntry> collectChunks(const QString& root);
QString indexPath(const QString& root);
// Written only inside the write boundary; false when not written.
bool saveIndex(const IndexFile& index, const QString& root);
std::optional<IndexFile> loadIndex(const QString& root);

// ---- the search ---------------------------------------------------------------------

// The formatted matches, or "Error: empty query" for a query of spaces and tabs only.
ToolResult search(const QString& query, const QString& root, int maxResults, const CancelToken* cancel = nullptr);

std::optional<QList<Hit>> vectorSearch(const QString& query, const QString& root, int max,
                                       const CancelToken* cancel = nullptr);
std::optional<QList<Hit>> rank(const QString& query, const IndexFile& index, int max,
                               const CancelToken* cancel = nullptr);
QList<Hit> keywordSearch(const QString& query, const QString& root, int max, const CancelToken* cancel = nullptr);
QString format(const QList<Hit>& hits, const QString& header);

} // namespace SemanticCodeSearch
