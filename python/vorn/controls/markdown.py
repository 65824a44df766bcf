"""Markdown documents with highlighted code blocks. Code blocks name their language after the
opening fence (```python); ``code_theme`` picks one of the highlighter's named styles ("github",
"atom-one-dark", "monokai-sublime"...) or maps token classes to text styles."""

from __future__ import annotations

from .base import Control

__all__ = ["Markdown", "MarkdownExtensionSet", "MarkdownCodeTheme"]


class MarkdownExtensionSet:
    """The parser's extension sets (``extension_set``); without one, plain Markdown."""

    NONE = "none"
    COMMON_MARK = "commonMark"
    GITHUB_WEB = "gitHubWeb"
    GITHUB_FLAVORED = "gitHubFlavored"


class MarkdownCodeTheme:
    """A few of the highlighter's named styles; any other style name works as a text too."""

    A11Y_DARK = "a11y-dark"
    A11Y_LIGHT = "a11y-light"
    ATOM_ONE_DARK = "atom-one-dark"
    ATOM_ONE_LIGHT = "atom-one-light"
    GITHUB = "github"
    GITHUB_DARK = "github-dark"
    MONOKAI_SUBLIME = "monokai-sublime"
    VS2015 = "vs2015"
    XCODE = "xcode"
    ZENBURN = "zenburn"


class Markdown(Control):
    """A document written in Markdown: headings, lists, quotes, tables, images and code blocks."""

    type_name = "Markdown"
    positional = "value"
    properties = {
        "value": "Markdown text",
        "extension_set": '"commonMark", "gitHubWeb" or "gitHubFlavored" (tables, task lists, strike-through, '
                         "autolinks); default: none",
        "selectable": "bool: the text can be selected", "auto_follow_links": "bool: open tapped links",
        "auto_follow_links_target": 'text: browser target ("_blank" opens an external application)',
        "md_style_sheet": 'dict of "p_text_style", "h1_text_style"... "a_text_style", "code_text_style", '
                          '"blockquote_decoration", "block_spacing", "list_indent", "table_cells_padding"...',
        "code_style_sheet": 'dict: "code_text_style", "codeblock_padding", "codeblock_decoration" of code blocks',
        "code_theme": "name of a highlighter style, or dict of token class -> TextStyle (keyword, string, "
                      "comment, root...)",
        "image_error_content": "control shown in place of an image that cannot be loaded",
        "shrink_wrap": "bool (default true): only as tall as the document",
        "fit_content": "bool (default true): blocks as wide as their content",
        "soft_line_break": "bool: a single line break in a paragraph stays a break",
    }
    events = {
        "tap_link": "Event: data is the link's address (None for a link without one)",
        "tap_text": "Event: text outside links was tapped",
        "selection_change": 'Event: data is {"text", "cause", "selection"}',
    }
