/*
 * Makes the semantics node on the first record and afterwards only updates the item's description
 * and actions.
 */
#include "controls/gestures/region_semantics.h"

#include "framework/render_context.h"

#include <QQuickItem>

void RegionSemantics::set(const std::optional<accessibility::Semantics> &semantics, accessibility::Actions actions)
{
    if (!semantics) {
        // A null record hides the item from the tools only once a node exists; before that there
        // is nothing to undo.
        if (m_node) {
            accessibility::describe(m_item, {.ignored = true});
            accessibility::setActions(m_item, {});
        }
        return;
    }
    if (!m_node) {
        m_node = m_context->createVisual(QStringLiteral("SemanticsNode"), m_item);
        accessibility::ignore(m_node);
        accessibility::adoptContext(m_item, m_node);
    }
    accessibility::describe(m_item, *semantics);
    accessibility::setActions(m_item, std::move(actions));
}
