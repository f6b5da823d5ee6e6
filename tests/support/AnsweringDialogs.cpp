/*
 * Turns a dialog request into a call of one overridable function per kind and packs the result
 * into a single answer for the completion. The default functions at the end decline, except alert,
 * which has nothing to decline and counts as accepted.
 */
#include "support/AnsweringDialogs.h"

namespace {

// None becomes a default-constructed answer. A value becomes an accepted answer with one item even
// when its text is empty, which keeps an empty input distinct from a cancel.
DialogAnswer fromOptional(const std::optional<QString>& value)
{
    if (!value)
        return {};
    return {true, {*value}, false};
}

} // namespace

std::function<void()> AnsweringDialogs::show(const DialogRequest& request, Completion done)
{
    using Kind = DialogRequest::Kind;
    DialogAnswer answer;
    switch (request.kind) {
    case Kind::alert:
        alert(request.title, request.message);
        answer.accepted = true;
        break;
    case Kind::question:
        answer.accepted = question(request.title, request.message, request.acceptLabel, request.otherLabel);
        break;
    case Kind::openFolder:
        answer = fromOptional(openFolder(request.title, request.startFolder, request.acceptLabel));
        break;
    case Kind::openFile:
        answer = fromOptional(openFile(request.title, request.startFolder, request.nameFilters));
        break;
    case Kind::openItems:
        answer.items = openItems(request.title, request.acceptLabel, request.allowFolders, request.nameFilters);
        // The list has no separate value for a cancel, so acceptance is derived from it: two paths
        // accept, an empty list declines.
        answer.accepted = !answer.items.isEmpty();
        break;
    case Kind::textInput:
        answer = fromOptional(request.acceptLabel.isEmpty()
                                  ? textInput(request.title, request.message, request.defaultValue)
                                  : labelledTextInput(request.title, request.message, request.defaultValue,
                                                      request.acceptLabel));
        break;
    case Kind::form:
        // A form that returns none leaves the answer as it was constructed.
        if (const std::optional<QStringList> texts = form(request.title, request.message, request.fields,
                                                          request.acceptLabel))
            answer = {true, *texts, false};
        break;
    }
    done(answer);
    // The completion has already run by now. A lambda that does nothing can still be called,
    // whereas an empty std::function would throw.
    return [] {};
}

void AnsweringDialogs::alert(const QString&, const QString&) {}

bool AnsweringDialogs::question(const QString&, const QString&, const QString&, const QString&)
{
    return false;
}

std::optional<QString> AnsweringDialogs::openFolder(const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> AnsweringDialogs::openFile(const QString&, const QString&, const QStringList&)
{
    return std::nullopt;
}

QStringList AnsweringDialogs::openItems(const QString&, const QString&, bool, const QStringList&)
{
    return {};
}

std::optional<QString> AnsweringDialogs::textInput(const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> AnsweringDialogs::labelledTextInput(const QString& title, const QString& message,
                                                           const QString& defaultValue, const QString&)
{
    // Virtual dispatch lets a test that overrides only textInput answer labelled requests too; the
    // label is dropped.
    return textInput(title, message, defaultValue);
}

std::optional<QStringList> AnsweringDialogs::form(const QString&, const QString&, const QList<DialogField>&,
                                                  const QString&)
{
    return std::nullopt;
}
