#pragma once

#include <QString>
#include <compare>
#include <optional>

// A path as this machine means it, made once: the text it is made from (from the user, a
// model, a file or a setting) goes through WorkspaceBoundaryGuard::normalizeWorkspacePath
// then, and from there on the value is joined, compared and taken apart as text, never
// normalised again. So a path carried through a request is checked where it came in, not
// at every function it passes.
//
// It reads as its text wherever a text is wanted, so a reader that still takes a QString
// takes the value unchanged; making one from a text is always explicit, because that is
// where the guard runs.
class WorkspacePath {
public:
    // The empty path: no folder.
    WorkspacePath() = default;
    // `text` normalised by the guard.
    explicit WorkspacePath(const QString& text);

    // The value of `text`, none when it is absent (an empty text gives the empty path).
    static std::optional<WorkspacePath> from(const std::optional<QString>& text);

    const QString& text() const { return m_text; }
    operator const QString&() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // `relative` below this path, with exactly one separator between them and its "." and
    // ".." resolved (never above "/"); a leading "/" of `relative` counts as none and a
    // "~" in it is a name. Empty when this path is.
    WorkspacePath joined(const QString& relative) const;
    // The folder that holds this path ("/" for a top-level path); empty for "/" and for
    // the empty path.
    WorkspacePath parent() const;
    // The last component ("" for "/").
    QString name() const;
    // True when `other` equals this path or lies below it, component by component.
    bool contains(const WorkspacePath& other) const;
    // This path as seen from `base`: "" for `base` itself, "a/b" below it, none elsewhere.
    std::optional<QString> relativeTo(const WorkspacePath& base) const;

    friend bool operator==(const WorkspacePath&, const WorkspacePath&) = default;
    friend std::strong_ordering operator<=>(const WorkspacePath& a, const WorkspacePath& b)
    {
        return a.m_text.compare(b.m_text) <=> 0;
    }

private:
    struct Made {
    };
    WorkspacePath(Made, QString text);

    QString m_text;
};
