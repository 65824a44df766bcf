#pragma once

// The error view: white text on a red box (title, optional description below), selectable so
// the text can be copied. Shown for unknown types and for controls that cannot be built.

#include "layout/layout_item.h"

class RenderContext;

class ErrorControl : public VisualLeaf {
    Q_OBJECT
public:
    ErrorControl(RenderContext *context, const QString &title, const QString &description = {},
                 QQuickItem *parent = nullptr);
    void setTexts(const QString &title, const QString &description);
    QString title() const { return m_title; }
    QString description() const { return m_description; }

private:
    QString m_title, m_description;
};

LayoutItem *createErrorControl(RenderContext *context, const QString &title, const QString &description);
void updateErrorControl(LayoutItem *item, const QString &title, const QString &description);
