// First frame of a 100 KB Markdown document (headings, paragraphs with emphasis and links, lists,
// tables and 50 highlighted code blocks in four languages), in a scrolling view, from building
// the tree to the frame on screen. The same document with its code blocks unmarked (no
// highlighting) and a one-line document (the cost of any page in a fresh window) are the
// references in the same run. Run under an X server (xvfb-run).

#include "controls/markdown/markdown_document.h"
#include "framework/render_context.h"
#include "ui_bench.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

using uibench::median;
const auto map = uibench::control;

QString document(bool languages)
{
    static const char *const kCode[][2] = {
        {"python", "class Account:\n    def __init__(self, owner, balance=0):\n        self.owner = owner\n"
                   "        self.balance = balance  # in cents\n\n    def deposit(self, amount: int) -> None:\n"
                   "        if amount <= 0:\n            raise ValueError(\"amount must be positive\")\n"
                   "        self.balance += amount\n"},
        {"cpp", "#include <vector>\n\nint sum(const std::vector<int> &values)\n{\n    int total = 0;\n"
                "    for (int v : values)\n        total += v; // no overflow check\n    return total;\n}\n"},
        {"javascript", "export function debounce(fn, ms) {\n  let timer = null;\n  return (...args) => {\n"
                       "    clearTimeout(timer);\n    timer = setTimeout(() => fn(...args), ms);\n  };\n}\n"},
        {"bash", "#!/usr/bin/env bash\nset -euo pipefail\nfor f in *.log; do\n  gzip \"$f\"  # keep space\n"
                 "done\necho \"done: $(date)\"\n"},
    };
    QString out;
    int section = 0, code = 0;
    while (out.size() < 100 * 1024) {
        ++section;
        out += QStringLiteral("## Section %1\n\nThis paragraph has *emphasis*, **strong text**, `inline code` and a "
                              "[link](https://example.org/%1). It runs on for a while so that lines wrap in the "
                              "view, as prose in a README does.\n\n")
                   .arg(section);
        out += QStringLiteral("- first point of section %1\n- second point with **bold**\n  - nested point\n"
                              "1. ordered one\n2. ordered two\n\n")
                   .arg(section);
        if (section % 3 == 0)
            out += QStringLiteral("| Name | Count | Note |\n|---|---:|:---:|\n| alpha | %1 | first |\n"
                                  "| beta | %2 | second |\n| gamma | %3 | third |\n\n")
                       .arg(section).arg(section * 2).arg(section * 3);
        if (code < 50 && section % 2 == 0) {
            const auto &sample = kCode[code % 4];
            out += QStringLiteral("```%1\n%2```\n\n").arg(languages ? QString::fromLatin1(sample[0]) : QString(),
                                                          QString::fromLatin1(sample[1]));
            ++code;
        }
        out += QStringLiteral("> A quote in section %1, with a second sentence.\n\n").arg(section);
    }
    while (code < 50) {
        const auto &sample = kCode[code % 4];
        out += QStringLiteral("```%1\n%2```\n\n").arg(languages ? QString::fromLatin1(sample[0]) : QString(),
                                                      QString::fromLatin1(sample[1]));
        ++code;
    }
    return out;
}

double firstFrame(const QString &doc)
{
    const ValueMap markdown = map("Markdown", 3, {{"value", doc}, {"extension_set", "gitHubFlavored"},
                                                 {"code_theme", "atom-one-light"}});
    return uibench::firstFrame(map("Page", 1, {{"views", ValueList{map("View", 2, {{"scroll", "auto"},
                                                                                    {"controls", ValueList{markdown}}})}}}));
}

// The parser alone: the document into its blocks of rich text and code.
double parseOnly(const QString &doc)
{
    const MarkdownStyleSheet sheet = defaultMarkdownStyleSheet(*UiTheme::baseline(Brightness::Light));
    MarkdownOptions options;
    options.extensions = MarkdownExtensions::GitHubFlavored;
    QElapsedTimer t;
    t.start();
    const MarkdownDocument parsed = parseMarkdown(doc, sheet, options);
    return parsed.blocks.isEmpty() ? -1 : t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString highlighted = document(true);
    const QString plain = document(false);
    // The first document also loads the highlighter and its four grammars.
    const double cold = firstFrame(highlighted);
    firstFrame(plain);
    // A one-line document: what any page costs in a fresh window.
    const QString line = QStringLiteral("One line.");
    firstFrame(line);
    QList<double> withCode, without, small;
    for (int run = 0; run < 5; ++run) {
        withCode.append(firstFrame(highlighted));
        without.append(firstFrame(plain));
        small.append(firstFrame(line));
    }
    std::printf("BENCH markdown_100kb_first_frame_ms %.1f ms\n", median(withCode));
    std::printf("BENCH markdown_100kb_first_frame_cold_ms %.1f ms\n", cold);
    std::printf("BENCH markdown_100kb_unhighlighted_first_frame_ms %.1f ms\n", median(without));
    QList<double> parse;
    for (int run = 0; run < 5; ++run)
        parse.append(parseOnly(highlighted));
    std::printf("BENCH markdown_100kb_parse_ms %.1f ms\n", median(parse));
    std::printf("BENCH markdown_one_line_first_frame_ms %.1f ms\n", median(small));
    std::printf("RATIO markdown_highlighted_vs_unhighlighted_first_frame %.2f\n", median(withCode) / median(without));
    std::printf("RATIO markdown_100kb_vs_one_line_first_frame %.2f\n", median(withCode) / median(small));
    std::printf("BENCH markdown_document_bytes %lld bytes\n", qint64(highlighted.toUtf8().size()));
    return 0;
}
