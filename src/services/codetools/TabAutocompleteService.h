#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class StudioPreferences;

// The one-line continuation the code canvas shows after the cursor: a fast model is asked
// for the rest of the current line and the answer waits in `ghostSuggestion` (empty: no
// suggestion). One turn, no tools, no history; the caller debounces and cancels. Main
// thread.
class TabAutocompleteService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ghostSuggestion READ ghostSuggestion NOTIFY ghostSuggestionChanged)

public:
    static TabAutocompleteService& shared();
    explicit TabAutocompleteService(StudioPreferences& preferences, QObject* parent = nullptr);

    QString ghostSuggestion() const { return m_ghostSuggestion; }

    // Asks for the rest of `linePrefix` (the line up to the cursor) in `filePath` (none
    // for an unsaved buffer), showing the model the last 800 characters of `surrounding`.
    // Asks nothing while completion is switched off or the line holds fewer than two
    // visible characters; a failed turn clears the suggestion. When requests overlap, the
    // last to finish wins.
    QCoro::Task<> suggest(QString linePrefix, std::optional<QString> filePath, QString surrounding);

    // The completion in a reply: its first line, without the prefix when the model
    // repeated it.
    static QString completionFrom(const QString& reply, const QString& linePrefix);

Q_SIGNALS:
    void ghostSuggestionChanged();

private:
    void setGhostSuggestion(const QString& suggestion);

    StudioPreferences* m_preferences;
    QString m_ghostSuggestion;
};
