/*
 * Runs the highlighter core, exposed to scripts as hljs, inside a QJSEngine, with one Highlighter
 * per thread. The constructor reads the alias table that maps language names to grammar files.
 * highlight resolves the name, and loadGrammar lazily evaluates the core and then each grammar
 * once. A cached script then returns the token tree as a single JSON string, which nodeOf rebuilds
 * into HighlightNode values. styles serves the catalogue of named themes, read once per process.
 */
#include "controls/markdown/highlighter.h"

#include "models/diagnostics.h"

#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThreadStorage>

namespace {

QString resource(const QString &path)
{
    // Files come from the compiled-in resource tree. A missing one yields an empty string, so the
    // JSON readers get empty objects and a grammar evaluated from it is not callable.
    QFile file(QStringLiteral(":/vorn/highlight/") + path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The engine's Object.isFrozen answers false for null and plain values, which the core's
// deep freeze then walks into: plain values count as frozen, as the language says.
constexpr auto kPrelude = R"((function () {
    var isFrozen = Object.isFrozen;
    Object.isFrozen = function (o) {
        return (o === null || (typeof o !== 'object' && typeof o !== 'function')) ? true : isFrozen(o);
    };
})())";

// Runs the grammar and hands back its token tree as nested arrays [scope, child...] of which
// leaves are texts, in JSON (one string crosses into C++ instead of a value per node).
constexpr auto kTokens = R"((function (code, language) {
    var result = hljs.highlight(code, { language: language, ignoreIllegals: true });
    function tree(node) {
        if (typeof node === 'string')
            return node;
        var out = [node.scope || ''];
        for (var i = 0; i < node.children.length; ++i)
            out.push(tree(node.children[i]));
        return out;
    }
    return JSON.stringify(tree(result._emitter.rootNode));
}))";

HighlightNode nodeOf(const QJsonValue &value)
{
    HighlightNode node;
    // Strings are token texts and arrays are [scope, child...]; e.g. ["keyword", "int"] gives a
    // node of scope keyword with one leaf. An empty array, or any other JSON value, gives a node
    // with an empty scope and no children.
    if (value.isString()) {
        node.text = value.toString();
        node.leaf = true;
        return node;
    }
    const QJsonArray parts = value.toArray();
    node.scope = parts.isEmpty() ? QString() : parts.first().toString();
    for (qsizetype i = 1; i < parts.size(); ++i)
        node.children.append(nodeOf(parts.at(i)));
    return node;
}

} // namespace

Highlighter &Highlighter::instance()
{
    // There is one Highlighter per thread because a QJSEngine belongs to the thread that created
    // it; QThreadStorage deletes the Highlighter when its thread ends.
    static QThreadStorage<Highlighter *> perThread;
    if (!perThread.hasLocalData())
        perThread.setLocalData(new Highlighter);
    return *perThread.localData();
}

// The engine's compiler warns about each use of a variable before its hoisted declaration,
// which the highlighter's core does on purpose; its other messages still come through.
static QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

static void quietCompiler(QLoggingCategory *category)
{
    // Only warnings of the QML compiler category are turned off. Every other category is passed to
    // the filter installed before, so its settings still apply.
    if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
    else if (g_previousFilter)
        g_previousFilter(category);
}

Highlighter::Highlighter()
{
    // The filter is installed once per process, by whichever thread constructs the first
    // Highlighter.
    static const bool quiet = [] {
        g_previousFilter = QLoggingCategory::installFilter(quietCompiler);
        return true;
    }();
    Q_UNUSED(quiet);
    // If the index cannot be read, there are no aliases, and every language then shows as plain
    // text.
    const QJsonObject index = QJsonDocument::fromJson(resource(QStringLiteral("languages.json")).toUtf8()).object();
    for (auto it = index.begin(); it != index.end(); ++it)
        m_aliases.insert(it.key(), it.value().toString());
}

Highlighter::~Highlighter() = default;

// The name is trimmed and lower-cased first, so " Python" is looked up as "python"; an unknown
// name gives an empty grammar.
QString Highlighter::grammarOf(const QString &language) { return m_aliases.value(language.trimmed().toLower()); }

bool Highlighter::loadGrammar(const QString &grammar)
{
    // A core that failed to load is never retried, so each later call on this thread fails at
    // once.
    if (m_coreFailed)
        return false;
    if (!m_coreLoaded) {
        m_engine = std::make_unique<QJSEngine>();
        // The prelude has to run before the core so that the core's deep freeze sees the patched
        // Object.isFrozen.
        m_engine->evaluate(QString::fromLatin1(kPrelude));
        const QJSValue core = m_engine->evaluate(resource(QStringLiteral("core.js")), QStringLiteral("core.js"));
        if (core.isError() || !core.isObject()) {
            VORN_DEBUG(QStringLiteral("Highlighter core failed: ") + core.toString());
            m_coreFailed = true;
            return false;
        }
        m_engine->globalObject().setProperty(QStringLiteral("hljs"), core);
        m_coreLoaded = true;
    }
    // Failures are cached too, so a broken grammar file is evaluated only once per thread.
    auto known = m_loaded.constFind(grammar);
    if (known != m_loaded.cend())
        return *known;
    const QString file = QStringLiteral("languages/%1.js").arg(grammar);
    const QJSValue definition = m_engine->evaluate(resource(file), file);
    // A grammar file must evaluate to a function, which registerLanguage receives under the
    // grammar's name, called with hljs as this.
    bool ok = definition.isCallable();
    if (ok) {
        const QJSValue hljs = m_engine->globalObject().property(QStringLiteral("hljs"));
        const QJSValue done = hljs.property(QStringLiteral("registerLanguage"))
                                  .callWithInstance(hljs, {QJSValue(grammar), definition});
        ok = !done.isError();
    }
    if (!ok)
        VORN_DEBUG(QStringLiteral("Grammar %1 failed: %2").arg(grammar, definition.toString()));
    m_loaded.insert(grammar, ok);
    return ok;
}

std::optional<HighlightNode> Highlighter::highlight(const QString &code, const QString &language)
{
    const QString grammar = grammarOf(language);
    if (grammar.isEmpty() || !loadGrammar(grammar))
        return std::nullopt;
    // The token script is compiled once per engine and kept on the global object under
    // __vornTokens.
    QJSValue fn = m_engine->globalObject().property(QStringLiteral("__vornTokens"));
    if (!fn.isCallable()) {
        fn = m_engine->evaluate(QString::fromLatin1(kTokens));
        m_engine->globalObject().setProperty(QStringLiteral("__vornTokens"), fn);
    }
    const QJSValue json = fn.call({QJSValue(code), QJSValue(grammar)});
    if (json.isError()) {
        VORN_DEBUG(QStringLiteral("Highlighting %1 failed: %2").arg(grammar, json.toString()));
        return std::nullopt;
    }
    // The JSON text is wrapped in brackets and its first element taken, so a tree whose top level
    // is a bare string parses as well as an array.
    return nodeOf(QJsonDocument::fromJson(QStringLiteral("[%1]").arg(json.toString()).toUtf8()).array().first());
}

const QHash<QString, QJsonObject> &Highlighter::styles()
{
    // Built once per process on first use: keys are the catalogue's style names, and values are
    // their objects of per-token-class declarations, which styleOfCss reads.
    static const QHash<QString, QJsonObject> all = [] {
        QHash<QString, QJsonObject> out;
        const QJsonObject styles = QJsonDocument::fromJson(resource(QStringLiteral("themes.json")).toUtf8()).object();
        for (auto it = styles.begin(); it != styles.end(); ++it)
            out.insert(it.key(), it.value().toObject());
        return out;
    }();
    return all;
}
