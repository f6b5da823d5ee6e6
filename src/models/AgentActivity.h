#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// One activity row of the engine's run; set when made, never changed.
struct AgentActivity {
    QUuid id;
    QString icon; // the symbol shown with the row
    QString title;
    std::optional<QString> detail;
    QDateTime date;

    // The texts the row shows (each a QString or a std::optional<QString>; `self` is an
    // activity or a const one): what the live state masks on the way in and what the sink
    // test fills with secrets, so a text field added here is masked and tested. The icon
    // is a symbol, not a text.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.title);
        visit(self.detail);
    }

    bool operator==(const AgentActivity&) const = default;
};
