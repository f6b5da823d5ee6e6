/*
 * Answers a text query over a source folder with chunks ranked by Ollama embeddings, or with grep
 * matches when that route yields nothing. search is the entry: it checks the query and the root,
 * then asks vectorSearch, which takes the stored index or has rebuildIndex make one and lets rank
 * compare the query's vector with those of the chunks. The index is a JSON file under the root
 * that records the root and the model it was made for, and both matter when it is used again. A
 * stored index that fits is used as it stands; rebuildIndex is what replaces it. Failed embeddings
 * are not errors here, they lead to fewer hits or to grep.
 */
#include "services/codetools/SemanticCodeSearch.h"

#include "platform/CancelToken.h"
#include "platform/DateCodec.h"
#include "platform/JsonFile.h"
#include "platform/PathText.h"
#include "platform/Shell.h"
#include "services/files/FolderWalk.h"
#include "services/foundation/AgentFileRule.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/AIHttp.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/ai/OllamaEndpoints.h"
#include "services/tools/FileSearch.h"
#include "services/tools/RunnerOutput.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace SemanticCodeSearch {

namespace {

using namespace std::chrono_literals;

// Covers one request. A rebuild sends one per chunk, so the whole run may take many times this
// long.
constexpr auto kEmbeddingTimeout = 30s;
// No limit of its own is named for the model list; the HTTP client's usual one.
constexpr auto kTagsTimeout = 60s;

const QString kSemanticHeader = QStringLiteral("Semantic search (Ollama embeddings)");
const QString kKeywordHeader = QStringLiteral("Keyword search (grep fallback — Ollama embeddings unavailable)");

// A null token means the work cannot be cancelled.
bool cancelled(const CancelToken* cancel)
{
    return cancel && cancel->isCancelled();
}

// Folders the chunk walk never enters: version control, dependencies and the index's own.
bool isSkippedFolder(const QString& name)
{
    return name == QLatin1String(".git") || name == QLatin1String("node_modules") || name == QLatin1String(".vodozev");
}

// Rejects the whole array if one item is not a number, since dropping an item would shift the
// later components to wrong positions. An empty array passes, and embed tests for that itself.
std::optional<std::vector<double>> numbers(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    std::vector<double> out;
    out.reserve(size_t(array.size()));
    for (const QJsonValue& item : array) {
        if (!item.isDouble())
            return std::nullopt;
        out.push_back(item.toDouble());
    }
    return out;
}

// Reads b at the indexes of a, so b must be at least as long; rank compares the sizes before
// calling. For (3, 4) and (4, 3) the dot product is 24 and both lengths are 5, which gives 24 / 25
// = 0.96.
double cosine(const std::vector<double>& a, const std::vector<double>& b)
{
    double dot = 0;
    double lengthA = 0;
    double lengthB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        lengthA += a[i] * a[i];
        lengthB += b[i] * b[i];
    }
    const double product = std::sqrt(lengthA) * std::sqrt(lengthB);
    // A vector of zeros has no direction; it scores 0 instead of dividing by zero.
    return product > 0 ? dot / product : 0.0;
}

// Needed because a negative count does not mean "none" further on: QList::mid takes -1 as "to the
// end", and GNU head reads a negative number as "all but the last".
int nonNegative(int max)
{
    return std::max(max, 0);
}

} // namespace

const QStringList& exts()
{
    // The same extensions as keyExtensions in RepoFileIndex.cpp, but kept as a separate list, so a
    // change there does not reach the index. Entries must be lower case, as the suffix is lowered
    // before the lookup.
    static const QStringList extensions{"swift", "py",  "js",  "ts", "tsx", "jsx",  "html", "css", "sh", "md",
                                        "json",  "yml", "yaml", "rs", "go",  "cpp", "c",    "h",   "ino"};
    return extensions;
}

// ---- records ------------------------------------------------------------------------

QJsonObject IndexEntry::toJson() const
{
    QJsonObject json{{QStringLiteral("path"), path},
                     {QStringLiteral("startLine"), startLine},
                     {QStringLiteral("text"), text}};
    // A chunk whose embedding failed is stored without the key, so that it reads back as having no
    // vector and not as having an empty one.
    if (vector) {
        QJsonArray array;
        for (double value : *vector)
            array.append(value);
        json.insert(QStringLiteral("vector"), array);
    }
    return json;
}

std::optional<IndexEntry> IndexEntry::fromJson(const QJsonObject& json)
{
    const QJsonValue path = json.value(QLatin1String("path"));
    const QJsonValue startLine = json.value(QLatin1String("startLine"));
    const QJsonValue text = json.value(QLatin1String("text"));
    if (!path.isString() || !startLine.isDouble() || !text.isString())
        return std::nullopt;
    IndexEntry entry{path.toString(), startLine.toInt(), text.toString(), std::nullopt};
    const QJsonValue vector = json.value(QLatin1String("vector"));
    // An absent or null vector is a valid state, a chunk not embedded. One that is present but
    // malformed makes the entry invalid.
    if (!vector.isUndefined() && !vector.isNull()) {
        entry.vector = numbers(vector);
        if (!entry.vector)
            return std::nullopt;
    }
    return entry;
}

QJsonObject IndexFile::toJson() const
{
    QJsonArray list;
    for (const IndexEntry& entry : entries)
        list.append(entry.toJson());
    return QJsonObject{{QStringLiteral("root"), root},
                       {QStringLiteral("model"), model},
                       {QStringLiteral("updatedAt"), DateCodec::toReferenceSeconds(updatedAt)},
                       {QStringLiteral("entries"), list}};
}

std::optional<IndexFile> IndexFile::fromJson(const QJsonObject& json)
{
    const QJsonValue root = json.value(QLatin1String("root"));
    const QJsonValue model = json.value(QLatin1String("model"));
    const QJsonValue updatedAt = json.value(QLatin1String("updatedAt"));
    const QJsonValue entries = json.value(QLatin1String("entries"));
    if (!root.isString() || !model.isString() || !updatedAt.isDouble() || !entries.isArray())
        return std::nullopt;
    IndexFile index{root.toString(), model.toString(), DateCodec::fromReferenceSeconds(updatedAt.toDouble()), {}};
    // One bad entry rejects the whole index. vectorSearch then rebuilds it instead of ranking over
    // a file with gaps.
    for (const QJsonValue& item : entries.toArray()) {
        const auto entry = item.isObject() ? IndexEntry::fromJson(item.toObject()) : std::nullopt;
        if (!entry)
            return std::nullopt;
        index.entries.append(*entry);
    }
    return index;
}

// Scores compare only between hits of the same method: "embedding" hits carry a cosine, "grep"
// hits a fixed 1.0.
QJsonObject Hit::toJson() const
{
    return QJsonObject{{QStringLiteral("path"), path},
                       {QStringLiteral("line"), line},
                       {QStringLiteral("snippet"), snippet},
                       {QStringLiteral("score"), score},
                       {QStringLiteral("method"), method}};
}

std::optional<Hit> Hit::fromJson(const QJsonObject& json)
{
    const QJsonValue path = json.value(QLatin1String("path"));
    const QJsonValue line = json.value(QLatin1String("line"));
    const QJsonValue snippet = json.value(QLatin1String("snippet"));
    const QJsonValue score = json.value(QLatin1String("score"));
    const QJsonValue method = json.value(QLatin1String("method"));
    if (!path.isString() || !line.isDouble() || !snippet.isString() || !score.isDouble() || !method.isString())
        return std::nullopt;
    return Hit{path.toString(), line.toInt(), snippet.toString(), score.toDouble(), method.toString()};
}

// ---- Ollama -------------------------------------------------------------------------

QString ollamaBase(const CancelToken* cancel)
{
    // The first endpoint of the chain that answers wins, so the order of the chain is the order of
    // preference.
    const QString lan = AIClient::lanOllamaBaseURL();
    for (const QString& base : AIClient::ollamaEndpointChain(lan)) {
        if (cancelled(cancel))
            break;
        if (AIClient::isOllamaReachable(base, cancel))
            return base;
    }
    // Reached when no endpoint answers or the work is cancelled. The LAN address is returned
    // untested, and the failure then shows in the requests that use it.
    return lan;
}

// Has no failure result: a bad address, a transport error or an unexpected body all give the
// default model, and a model the server lacks shows up later as a failed embedding.
QString embeddingModel(const QString& base, const CancelToken* cancel)
{
    const QString fallback = QLatin1String(kDefaultModel);
    const auto url = AIClient::endpointURL(base, QStringLiteral("/api/tags"));
    if (!url)
        return fallback;
    const HttpClient::Response response = AIClient::get(*url, kTagsTimeout, cancel);
    if (response.error != HttpClient::TransportError::None)
        return fallback;
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    // object() gives an empty object when the body was not a JSON object, so this lookup may run
    // before the test of the document.
    const QJsonValue models = document.object().value(QLatin1String("models"));
    if (!document.isObject() || !models.isArray())
        return fallback;
    QStringList names;
    for (const QJsonValue& model : models.toArray()) {
        const QJsonValue name = model.toObject().value(QLatin1String("name"));
        if (name.isString())
            names.append(name.toString());
    }
    // The prefixes form the outer loop, so their order decides and not the order of the server's
    // list: with "all-minilm:latest" listed before "nomic-embed-text:latest", the result is
    // "nomic-embed-text".
    for (const char* prefix : {"nomic-embed-text", "mxbai-embed-large", "all-minilm"}) {
        for (const QString& name : names) {
            if (name.startsWith(QLatin1String(prefix)))
                return QLatin1String(prefix);
        }
    }
    // Second choice: any installed model with "embed" somewhere in its name, in the server's order
    // and returned with its full name.
    for (const QString& name : names) {
        if (name.contains(QLatin1String("embed"), Qt::CaseInsensitive))
            return name;
    }
    return fallback;
}

std::optional<std::vector<double>> embed(const QString& text, const QString& base, const QString& model,
                                         const CancelToken* cancel)
{
    const auto url = AIClient::endpointURL(base, QStringLiteral("/api/embeddings"));
    if (!url)
        return std::nullopt;
    // The prompt is cut to kPromptLimit, so the tail of a long chunk does not influence its
    // vector, though the index stores the chunk whole. A keep_alive of 0 asks Ollama to unload the
    // model once the request is answered.
    QJsonObject body{{QStringLiteral("model"), model},
                     {QStringLiteral("prompt"), Text::prefix(text, kPromptLimit)},
                     {QStringLiteral("keep_alive"), 0}};
    const QJsonObject options = GPUComputePolicy::ollamaOptions();
    if (!options.isEmpty())
        body.insert(QStringLiteral("options"), options);
    const HttpClient::Response response =
        AIClient::postJson(*url, QJsonDocument(body).toJson(QJsonDocument::Compact), kEmbeddingTimeout, cancel);
    if (response.error != HttpClient::TransportError::None || response.status != 200)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    auto vector = numbers(document.object().value(QLatin1String("embedding")));
    // An empty vector counts as a failure; otherwise a chunk would be reported as embedded while
    // it could match nothing.
    if (!document.isObject() || !vector || vector->empty())
        return std::nullopt;
    return vector;
}

// ---- the index ----------------------------------------------------------------------

// What the agent may not read is never indexed: the walk enters no hidden folder, and
// each file is judged as opened and read from that descriptor (a hard link to a hidden
// file too).
QList<IndexEntry> readableChunks(const QString& root, const AgentFileRule::Snapshot& rule)
{
    QList<IndexEntry> entries;
    // A root that is a single file yields no chunks, which rebuildIndex reports as having no
    // indexable source files. keywordSearch can still search such a root.
    if (!QFileInfo(root).isDir())
        return entries;
    const qsizetype prefix = root.endsWith(u'/') ? root.size() : root.size() + 1;
    FolderWalk::Visitor visitor;
    visitor.includeHidden = true;
    visitor.folder = [&](const QFileInfo& folder) {
        return !isSkippedFolder(folder.fileName()) && !rule.readRefusal(folder.filePath());
    };
    visitor.file = [&](const QFileInfo& file) {
        // Returning true without adding anything passes over this file and lets the walk go on.
        if (file.fileName().startsWith(u'.') || !exts().contains(file.suffix().toLower()))
            return true;
        const AgentFileRule::ReadForAgent read = rule.readBytes(file.filePath(), kFileByteLimit);
        // A file that yields no bytes, or whose bytes do not decode, is left out without a
        // message.
        const auto content = read.bytes ? Utf8File::decode(*read.bytes) : std::nullopt;
        if (!content)
            return true;
        const QString relative = file.filePath().mid(prefix);
        const QStringList lines = content->split(u'\n');
        for (qsizetype k = 0; k < lines.size(); k += kChunkLines) {
            const QString chunk = lines.mid(k, kChunkLines).join(u'\n');
            if (!Text::isBlank(chunk))
                entries.append(IndexEntry{relative, int(k + 1), chunk, std::nullopt});
        }
        // The last file's chunks all stay; the rebuild keeps only the first 1,200.
        return entries.size() < kChunkLimit;
    };
    FolderWalk::walk(root, visitor);
    return entries;
}

// Takes a fresh snapshot of the rule. rebuildIndex calls readableChunks directly, so that the
// snapshot that judged the root also judges the files.
QList<IndexEntry> collectChunks(const QString& root)
{
    return readableChunks(root, AgentFileRule::Snapshot());
}

QString indexPath(const QString& root)
{
    // The folder name is also spelled out in isSkippedFolder and in the exclusion passed by
    // keywordSearch. All of them must agree, or the searches would run over the index's own text.
    return PathText::join(PathText::join(root, QStringLiteral(".vodozev")), QStringLiteral("semantic-index.json"));
}

// False means that nothing was stored, either because the root lies outside the workspace or
// because the write failed.
bool saveIndex(const IndexFile& index, const QString& root)
{
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(root))
        return false;
    return JsonFile::write(indexPath(root), QJsonDocument(index.toJson()), JsonFile::Mode::Shared).has_value();
}

// A file that cannot be loaded and one with the wrong fields both give nullopt, and vectorSearch
// answers either with a rebuild.
std::optional<IndexFile> loadIndex(const QString& root)
{
    const JsonFile::ReadResult read =
        JsonFile::read(indexPath(root), JsonFile::Shape::Object, JsonFile::OnDamage::KeepInPlace);
    if (!read.loaded())
        return std::nullopt;
    return IndexFile::fromJson(read.document.object());
}

ToolResult rebuildIndex(const QString& rootPath, const CancelToken* cancel, IndexFile* built)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(rootPath);
    const AgentFileRule::Snapshot rule;
    if (auto refusal = rule.readRefusal(root))
        return ToolResult::failure(*refusal);
    // Chunks are collected before Ollama is contacted, so a folder with nothing to index costs no
    // request.
    QList<IndexEntry> chunks = readableChunks(root, rule);
    if (chunks.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: no indexable source files in ") + root);
    const QString base = ollamaBase(cancel);
    const QString model = embeddingModel(base, cancel);
    // The walk stops only after a whole file, so the list can run past the limit by the remaining
    // chunks of the last one.
    chunks = chunks.mid(0, kChunkLimit);
    int embedded = 0;
    for (IndexEntry& entry : chunks) {
        // Tested before each request. Leaving here skips saveIndex, so an index file from an
        // earlier run stays as it was.
        if (cancelled(cancel))
            return ToolResult::failure(QStringLiteral("Error: indexing cancelled"));
        // A failed embedding does not end the run. The chunk stays in the index without a vector,
        // rank passes over it, and the closing message shows the gap between chunks and embedded
        // ones.
        entry.vector = embed(entry.text, base, model, cancel);
        if (entry.vector)
            ++embedded;
    }
    const IndexFile index{root, model, QDateTime::currentDateTimeUtc(), chunks};
    saveIndex(index, root);
    // The caller gets the index even when saveIndex stored nothing; vectorSearch depends on this
    // for roots it may not write to.
    if (built)
        *built = index;
    return ToolResult::success(QStringLiteral("Indexed %1 chunks (%2 embedded via %3 @ %4)")
        .arg(chunks.size())
        .arg(embedded)
        .arg(model, base));
}

// ---- the search ---------------------------------------------------------------------

std::optional<QList<Hit>> rank(const QString& query, const IndexFile& index, int max, const CancelToken* cancel)
{
    // The query is embedded with the model named in the index, not the one embeddingModel would
    // choose now, because vectors of different models are not comparable. nullopt means the query
    // could not be embedded; an empty list means that nothing scored high enough.
    const auto queryVector = embed(query, ollamaBase(cancel), index.model, cancel);
    if (!queryVector)
        return std::nullopt;
    QList<Hit> hits;
    for (const IndexEntry& entry : index.entries) {
        // Skips chunks that were never embedded and keeps the precondition of cosine, which needs
        // vectors of equal size.
        if (!entry.vector || entry.vector->size() != queryVector->size())
            continue;
        hits.append(Hit{entry.path, entry.startLine, Text::prefix(entry.text, kSnippetLimit),
                        cosine(*entry.vector, *queryVector), QStringLiteral("embedding")});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
    hits = hits.mid(0, nonNegative(max));
    // The list is already sorted by falling score, so cutting to max first and dropping weak hits
    // afterwards gives the same result as the reverse. A hit exactly at kMinimumScore is dropped.
    hits.removeIf([](const Hit& hit) { return !(hit.score > kMinimumScore); });
    return hits;
}

std::optional<QList<Hit>> vectorSearch(const QString& query, const QString& root, int max, const CancelToken* cancel)
{
    // An index that came along with a copied or moved folder names another root and is not used.
    // The comparison is textual and rebuildIndex stores the normalised path, so callers must pass
    // a normalised root, as search does.
    const auto usable = [&](const std::optional<IndexFile>& index) { return index && index->root == root; };
    const std::optional<IndexFile> stored = loadIndex(root);
    if (usable(stored) && !stored->entries.isEmpty())
        return rank(query, *stored, max, cancel);

    IndexFile built;
    // The returned message is dropped. What counts is the token, the file read back and `built`,
    // which keeps its empty default when the rebuild fails.
    rebuildIndex(root, cancel, &built);
    if (cancelled(cancel))
        return std::nullopt;
    const std::optional<IndexFile> reread = loadIndex(root);
    if (usable(reread))
        return rank(query, *reread, max, cancel);
    // A root outside the write boundary keeps no index file; use the one just built.
    if (built.root == root && !built.entries.isEmpty())
        return rank(query, built, max, cancel);
    // No index could be had; search takes this as the sign to use grep.
    return std::nullopt;
}

QList<Hit> keywordSearch(const QString& query, const QString& root, int max, const CancelToken* cancel)
{
    // Only the files the agent may read, the index's own folder left out; the query is
    // one literal after -e, and -H names the file also when the root is a single file.
    const ToolExecutor::ReadableFiles files = ToolExecutor::readableFilesCommand(root, {QStringLiteral(".vodozev")});
    // A refusal looks like an empty result here, so the caller prints "(no matches)" and not the
    // reason.
    if (files.refusal)
        return {};
    // With -0 xargs splits the names at NUL bytes, so spaces and newlines in them survive, and -r
    // keeps grep from running without files. The names are appended after "--", so one that begins
    // with a dash is not read as an option. head limits the matching lines over all files
    // together.
    const QString command = files.command + QStringLiteral(" | xargs -0 -r grep -nH --binary-files=without-match -i -F -e ")
        + Shell::quote(query) + QStringLiteral(" -- 2>/dev/null | head -n ") + QString::number(nonNegative(max));
    const QString output = RunnerOutput::commandText(ToolExecutor::runTerminal(command, std::nullopt, cancel));
    QList<Hit> hits;
    for (const QString& line : output.split(u'\n')) {
        const qsizetype first = line.indexOf(u':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(u':', first + 1);
        if (second < 0)
            continue;
        bool ok = false;
        const int number = line.mid(first + 1, second - first - 1).toInt(&ok);
        hits.append(Hit{line.left(first), ok ? number : 0,
                        Text::trimmed(line.mid(second + 1), Text::CharacterSet::SpacesAndTabs), 1.0,
                        QStringLiteral("grep")});
    }
    return hits;
}

QString format(const QList<Hit>& hits, const QString& header)
{
    if (hits.isEmpty())
        return header + QStringLiteral("\n(no matches)");
    QStringList lines{QStringLiteral("## ") + header, QStringLiteral("Query matches: %1").arg(hits.size()), QString()};
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const Hit& hit = hits[i];
        // Gives lines such as "1. **src/a.cpp:41** (score 0.731, embedding)". The last two values
        // go in with one arg call, which fills both places in a single pass.
        lines.append(QStringLiteral("%1. **%2:%3** (score %4, %5)")
                         .arg(i + 1)
                         .arg(hit.path)
                         .arg(hit.line)
                         .arg(QString::number(hit.score, 'f', 3), hit.method));
        lines.append(QStringLiteral("   ") + Text::prefix(hit.snippet, kSnippetShown));
    }
    return lines.join(u'\n');
}

ToolResult search(const QString& query, const QString& rootPath, int maxResults, const CancelToken* cancel)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(rootPath);
    // Comes before the rule and the index are touched, so a query of spaces and tabs causes no
    // rebuild.
    if (Text::trimmed(query, Text::CharacterSet::SpacesAndTabs).isEmpty())
        return ToolResult::failure(QStringLiteral("Error: empty query"));
    const AgentFileRule::Snapshot rule;
    if (auto refusal = rule.readRefusal(root))
        return ToolResult::failure(*refusal);
    auto semantic = vectorSearch(query, root, maxResults, cancel);
    // An index written before a file was hidden (or by an older program) may hold it.
    if (semantic)
        semantic->removeIf([&](const Hit& hit) { return rule.readRefusal(PathText::join(root, hit.path)).has_value(); });
    // grep takes over both when there was no semantic result and when there was one with no hits
    // left. Its outcome is a success even without matches, as format then says so in the text.
    if (semantic && !semantic->isEmpty())
        return ToolResult::success(format(*semantic, kSemanticHeader));
    return ToolResult::success(format(keywordSearch(query, root, maxResults, cancel), kKeywordHeader));
}

} // namespace SemanticCodeSearch
