#include "services/projects/SubProjectEntry.h"

#include "services/projects/ScaffoldedProject.h"

// The stored form is the registry record's, key for key, so both lists share one codec.
QJsonObject SubProjectEntry::toJson() const
{
    return ScaffoldedProject{name, path, type, createdAt}.toJson();
}

std::optional<SubProjectEntry> SubProjectEntry::fromJson(const QJsonObject& object)
{
    const auto record = ScaffoldedProject::fromJson(object);
    if (!record)
        return std::nullopt;
    return SubProjectEntry{record->name, record->path, record->type, record->createdAt};
}
