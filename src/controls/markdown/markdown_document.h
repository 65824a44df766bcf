#pragma once

// A Markdown document parsed (md4c) into what the Markdown view shows: runs of rich text, and
// between them the blocks that are views of their own (code blocks, images, rules), each with
// the indent of the lists and quotes it sits in.

#include "controls/markdown/markdown_style.h"

#include <QList>
#include <QString>
#include <QStringList>

struct MarkdownBlock {
    enum class Kind { Text, Code, Image, Rule };
    Kind kind = Kind::Text;
    QString html;             // Text: the rich text
    QString code, language;   // Code
    QString src, title, alt;  // Image
    qreal indent = 0;
};

struct MarkdownDocument {
    QList<MarkdownBlock> blocks;
    // The targets of the document's links in order: rich text names link n "link:<n>". An
    // empty target is a link without an address.
    QStringList links;
};

enum class MarkdownExtensions { None, CommonMark, GitHubWeb, GitHubFlavored };
// "commonmark", "githubweb", "githubflavored" in any case; anything else gives def.
MarkdownExtensions parseMarkdownExtensionSet(const Value &value, MarkdownExtensions def = MarkdownExtensions::None);

struct MarkdownOptions {
    MarkdownExtensions extensions = MarkdownExtensions::None;
    bool softLineBreak = false; // a single line break in a paragraph stays a break
    QString checkedGlyph, uncheckedGlyph, glyphFamily; // task list boxes
};

MarkdownDocument parseMarkdown(const QString &source, const MarkdownStyleSheet &sheet, const MarkdownOptions &options);
