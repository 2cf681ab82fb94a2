#pragma once

#include "sources/XmlLexer.h"
#include "ui/ThemeColours.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>

namespace quintarel {

// Colours tags, attribute names and values, comments, CDATA and processing instructions.
class XmlHighlighter : public QSyntaxHighlighter {
public:
    explicit XmlHighlighter(QTextDocument* document);

    // Colours the text with this set from now on, the text already there included.
    void useColours(const ui::ThemeColours& colours);

protected:
    void highlightBlock(const QString& text) override;

private:
    std::array<QTextCharFormat, 6> formats_;
};

} // namespace quintarel
