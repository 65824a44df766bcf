#!/usr/bin/env python3
"""Turns the unpacked highlighter package (npm highlight.js, BSD-3-Clause) into what the client
embeds: the core and one file per language grammar, each wrapped to run in QJSEngine, an index of
language names and aliases, and the named styles converted from CSS into token style maps.

    bundle_highlighter.py <package dir> <output dir>

Writes <out>/core.js, <out>/languages/<name>.js, <out>/languages.json and <out>/themes.json.

Two things QJSEngine (Qt 6.4) does not take are rewritten on the way:
- an object literal's "__proto__: null" entry is read as a plain property (so the core would try
  to freeze null): the entry is dropped;
- Unicode property classes (\\p{L}, \\p{XID_Start}...) are unknown to its regular expressions,
  and expressions with the "u" flag go wrong there (alternatives and word edges stop matching):
  each class becomes the explicit list of ranges of the Basic Multilingual Plane it stands for,
  and the grammars that asked for the flag ("unicodeRegex") run without it.
"""

import json
import re
import sys
import unicodedata
from pathlib import Path

WRAP_HEAD = "(function () { var module = { exports: {} }; var exports = module.exports;\n"
WRAP_TAIL = "\nreturn module.exports; })()\n"


MERGE_GAP = 128


def ranges(predicate):
    out, start = [], None
    for cp in range(0x10000):
        inside = 0xD800 > cp or cp > 0xDFFF
        inside = inside and predicate(chr(cp))
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            out.append((start, cp - 1))
            start = None
    if start is not None:
        out.append((start, 0xFFFF))
    # Long classes make the engine's expressions slow to compile (a grammar's first use took
    # 150 ms with the exact ones): past Latin-1, ranges closer than a small gap are joined, so a
    # few unassigned or odd code points between letters count as letters too.
    merged = []
    for a, b in out:
        if merged and a > 0xFF and a - merged[-1][1] <= MERGE_GAP:
            merged[-1] = (merged[-1][0], b)
        else:
            merged.append((a, b))
    out = merged
    return "".join(f"\\u{a:04X}" if a == b else f"\\u{a:04X}-\\u{b:04X}" for a, b in out)


PROPERTIES = {
    "L": lambda c: unicodedata.category(c).startswith("L"),
    "S": lambda c: unicodedata.category(c).startswith("S"),
    "P": lambda c: unicodedata.category(c).startswith("P"),
    "XID_Start": lambda c: c.isidentifier(),
    "XID_Continue": lambda c: ("a" + c).isidentifier(),
}
_range_cache = {}


def property_ranges(name):
    if name not in PROPERTIES:
        raise SystemExit(f"unknown Unicode property class \\p{{{name}}}")
    if name not in _range_cache:
        _range_cache[name] = ranges(PROPERTIES[name])
    return _range_cache[name]


def rewrite_properties(source):
    """Replaces \\p{X} inside and outside character classes. In string literals that build regular
    expressions the backslash is doubled (\\\\p{X}); those get doubled escapes."""
    out, i, depth = [], 0, 0
    pattern = re.compile(r"(\\\\|\\)p\{(\w+)\}")
    for m in pattern.finditer(source):
        out.append(source[i:m.start()])
        slash, name = m.group(1), m.group(2)
        body = property_ranges(name)
        if slash == "\\\\":
            body = body.replace("\\", "\\\\")
        # Inside a class when the nearest unescaped "[" before it on the line is not closed.
        line = source[source.rfind("\n", 0, m.start()) + 1:m.start()]
        depth = 0
        k = 0
        while k < len(line):
            if line[k] == "\\":
                k += 2
                continue
            if line[k] == "[":
                depth += 1
            elif line[k] == "]" and depth:
                depth -= 1
            k += 1
        out.append(body if depth else f"[{body}]")
        i = m.end()
    out.append(source[i:])
    return "".join(out)


def language_names(source, name):
    """The grammar's own name list: its file name and the aliases of its definition (the last one
    in the file: a grammar that builds on another one carries that one's definition first)."""
    names = [name]
    found = re.findall(r"\baliases(?::|\s*=)\s*\[([^\]]*)\]", source)
    if found:
        names += re.findall(r"['\"]([^'\"]+)['\"]", found[-1])
    return names


CSS_RULE = re.compile(r"([^{}]+)\{([^}]*)\}")
COLOR = re.compile(r"#[0-9a-fA-F]{3,8}\b|rgba?\([^)]*\)|\b[a-z]+\b")


def css_color(value):
    value = value.strip().split()[0] if value.strip() else ""
    if value.startswith("#") or value.startswith("rgb"):
        return value
    if re.fullmatch(r"[a-z]+", value) and value not in ("none", "inherit", "transparent", "initial", "url"):
        return value
    return None


def theme_of(css):
    css = re.sub(r"/\*.*?\*/", "", css, flags=re.S)
    css = re.sub(r"@media[^{]*\{([^{}]*\{[^}]*\})*\s*\}", "", css)
    styles = {}
    for selectors, body in CSS_RULE.findall(css):
        decl = {}
        for part in body.split(";"):
            if ":" not in part:
                continue
            key, value = (s.strip() for s in part.split(":", 1))
            value = value.replace("!important", "").strip()
            if key == "color" and css_color(value):
                decl["color"] = css_color(value)
            elif key in ("background", "background-color"):
                for token in value.split():
                    if css_color(token):
                        decl["bgcolor"] = css_color(token)
                        break
            elif key == "font-weight":
                decl["weight"] = {"bold": 700, "bolder": 800, "normal": 400}.get(value, int(value) if value.isdigit() else 400)
            elif key == "font-style":
                decl["italic"] = value == "italic"
            elif key == "text-decoration":
                decl["decoration"] = value.split()[0]
        if not decl:
            continue
        for selector in selectors.split(","):
            selector = selector.strip()
            # ".hljs" is the block; ".hljs-keyword", ".hljs-title.class_", ".hljs-meta .hljs-string".
            if " " in selector or ">" in selector or ":" in selector:
                last = re.split(r"[\s>]+", selector)[-1]
                if last.startswith(".hljs-") and selector.split()[0] in (".hljs",):
                    selector = last
                else:
                    continue
            if selector == ".hljs" or selector == "pre code.hljs" or selector == "code.hljs":
                key = "root"
            elif selector.startswith(".hljs-"):
                key = ".".join(s.removeprefix("hljs-") for s in selector.lstrip(".").split("."))
            else:
                continue
            styles.setdefault(key, {}).update(decl)
    return styles


def main(package, out):
    package, out = Path(package), Path(out)
    (out / "languages").mkdir(parents=True, exist_ok=True)
    core = (package / "lib" / "core.js").read_text(encoding="utf-8")
    core = core.replace("  __proto__: null,\n", "")
    (out / "core.js").write_text(WRAP_HEAD + core + WRAP_TAIL, encoding="utf-8")

    index, claimed = {}, {}
    for path in sorted((package / "lib" / "languages").glob("*.js")):
        if path.name.endswith(".js.js"):
            continue
        name = path.stem
        source = path.read_text(encoding="utf-8")
        if "\\p{" in source:
            source = rewrite_properties(source)
        source = source.replace("unicodeRegex: true", "unicodeRegex: false")
        (out / "languages" / path.name).write_text(WRAP_HEAD + source + WRAP_TAIL, encoding="utf-8")
        claimed[name] = language_names(source, name)
    # File names first, then aliases in file order.
    for name in claimed:
        index[name.lower()] = name
    for name, aliases in claimed.items():
        for alias in aliases:
            index.setdefault(alias.lower(), name)
    (out / "languages.json").write_text(json.dumps(index, sort_keys=True), encoding="utf-8")

    themes = {}
    styles = package / "styles"
    for path in sorted(styles.glob("*.css")) + sorted((styles / "base16").glob("*.css")):
        if path.name.endswith(".min.css"):
            continue
        name = path.stem if path.parent == styles else "base16/" + path.stem
        themes[name] = theme_of(path.read_text(encoding="utf-8"))
    (out / "themes.json").write_text(json.dumps(themes, sort_keys=True), encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
