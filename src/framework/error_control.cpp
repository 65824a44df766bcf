/*
 * Builds and refreshes the error view. The constructor makes the "ErrorView" look with both texts,
 * and setTexts pushes new texts into that look and asks for a new layout only when either text
 * differs from the stored one. The free functions let callers that hold a plain LayoutItem create
 * one or update it; passing any other kind of item to updateErrorControl does nothing.
 */
#include "framework/error_control.h"

#include "framework/render_context.h"
#include "models/diagnostics.h"

ErrorControl::ErrorControl(RenderContext *context, const QString &title, const QString &description, QQuickItem *parent)
    : VisualLeaf(parent), m_title(title), m_description(description)
{
    VORN_DEBUG(QStringLiteral("ErrorControl build: ") + title);
    setWrapsWidth(true);
    setVisual(context->createVisual(QStringLiteral("ErrorView"), this,
                                    {{"title", title}, {"description", description}}));
}

void ErrorControl::setTexts(const QString &title, const QString &description)
{
    if (title == m_title && description == m_description)
        return;
    VORN_DEBUG(QStringLiteral("ErrorControl build: ") + title);
    m_title = title;
    m_description = description;
    // The look may be missing, for example when setVisual was given null; the stored texts still
    // change and layout still runs.
    if (QQuickItem *v = visual()) {
        v->setProperty("title", title);
        v->setProperty("description", description);
    }
    markNeedsLayout();
}

LayoutItem *createErrorControl(RenderContext *context, const QString &title, const QString &description)
{
    return new ErrorControl(context, title, description);
}

void updateErrorControl(LayoutItem *item, const QString &title, const QString &description)
{
    if (auto *e = qobject_cast<ErrorControl *>(item))
        e->setTexts(title, description);
}
