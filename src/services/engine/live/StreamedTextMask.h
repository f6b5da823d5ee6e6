#pragma once

#include <QString>

// Masks secrets in a text that arrives piece by piece, such as a command's output: a
// secret may be cut between two pieces, or need the lines before it ("machine …",
// "login …", "password …"; a private key's BEGIN line), so the last few lines stay open
// and are masked again, whole, with every new piece. Older text is settled: masked once,
// and never looked at again.
class StreamedTextMask {
public:
    struct Update {
        QString settled; // masked text that no later piece can change, to append for good
        QString open;    // the masked form of the text still open, which replaces the last one
    };

    // How many complete lines stay open, and how long the open text may grow before it is
    // settled whatever it holds (which keeps the cost of a piece bounded).
    static constexpr int kOpenLines = 4;
    static constexpr qsizetype kOpenLimit = 16 * 1024;

    Update append(const QString& piece);
    // Forgets the open text (the log it fed was replaced or emptied).
    void reset() { m_open.clear(); }

private:
    qsizetype settlePoint() const;

    QString m_open; // unmasked
};
