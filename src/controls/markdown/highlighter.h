#pragma once

// The syntax highlighter: the bundled grammars and named styles of the highlighter package
// (qrc:/vorn/highlight, made by tools/highlight/bundle_highlighter.py), run in a JavaScript
// engine of its own. The core loads on first use, each grammar when a block first asks for it;
// both stay loaded for the life of the thread.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QJSEngine;

// A node of the token tree: an inner node has a class name (the grammar's scope, such as
// "keyword" or "title.class"; empty for the root) and children; a leaf has only text.
struct HighlightNode {
    QString scope;
    QString text;
    QList<HighlightNode> children;
    bool leaf = false;
};

class Highlighter {
public:
    // The highlighter of the calling thread.
    static Highlighter &instance();
    ~Highlighter();

    // The grammar of a language name or alias (any case), or empty when none holds it.
    QString grammarOf(const QString &language);
    // The token tree of the code, or nothing for a language without a grammar (or a grammar
    // that fails on this engine: the failure is logged once).
    std::optional<HighlightNode> highlight(const QString &code, const QString &language);

    // Every named style, by name ("github", "monokai-sublime", "base16/solarized-dark"...).
    static const QHash<QString, QJsonObject> &styles();

private:
    Highlighter();
    bool loadGrammar(const QString &grammar);

    std::unique_ptr<QJSEngine> m_engine;
    bool m_coreLoaded = false;
    bool m_coreFailed = false;
    QHash<QString, QString> m_aliases;    // lower-case name or alias -> grammar
    QHash<QString, bool> m_loaded;        // grammar -> loaded (false: failed)
};
