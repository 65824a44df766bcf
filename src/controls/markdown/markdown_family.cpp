/*
 * Registers the Markdown control's factory under the name "Markdown" in the control family table.
 */
#include "controls/markdown/markdown_controls.h"
#include "extensions/control_families.h"

using namespace Qt::Literals::StringLiterals;

VORN_CONTROL_FAMILY(markdown)
{
    table.add("Markdown"_L1, createMarkdownControl);
}
