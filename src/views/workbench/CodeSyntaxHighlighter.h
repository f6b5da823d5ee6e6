#pragma once

#include "services/workspace/SyntaxLanguage.h"

#include <QSyntaxHighlighter>

// Colours each line of a code document as the line colouring says, in the palette's
// colours. Qt calls it per changed line only, so a long document costs what changed.
class CodeSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    CodeSyntaxHighlighter(QTextDocument* document, SyntaxLanguage language);

    SyntaxLanguage language() const { return m_language; }
    void setLanguage(SyntaxLanguage language);

protected:
    void highlightBlock(const QString& text) override;

private:
    SyntaxLanguage m_language;
};
