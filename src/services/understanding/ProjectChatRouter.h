#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads out of a chat message whether it asks for a new project (name, kind, root) or
// names a known project other than the chat's own. Creates and switches nothing. Main
// thread (it reads the chat store and the project registry).
namespace ProjectChatRouter {

struct NicknamePair {
    QStringList terms; // what users call the project
    QString search;    // the name searched for
};

// In table order.
const QList<NicknamePair>& nicknameSearchPairs();
// The search text of the first pair, in table order, one of whose terms the
// lower-cased text contains.
std::optional<QString> nicknameSearchFor(const QString& lower);

struct CreateRequest {
    QString name;         // the project folder name
    QString scaffoldType; // the project kind
    QString root;         // the parent folder, as the scaffold root gives it
    bool operator==(const CreateRequest&) const = default;
};
struct Reference {
    QString path; // the project folder, screened
    QString displayName;
    QString query; // what named the project
    bool operator==(const Reference&) const = default;
};

// A create request with a usable name that names no existing folder, else none.
std::optional<CreateRequest> parseCreateProject(const QString& prompt);
// The known project the message names, other than the current one; never for a create
// request.
std::optional<Reference> detectReferencedProject(const QString& prompt, const std::optional<QString>& currentPath);

} // namespace ProjectChatRouter
