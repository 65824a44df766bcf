#include "framework/default_text_style.h"

#include "framework/control_widget.h"

#include <QHash>

namespace {

// The widgets that set a style; an entry goes with its widget.
QHash<const ControlWidget *, TextStyle> &styles()
{
    static QHash<const ControlWidget *, TextStyle> table;
    return table;
}

} // namespace

void setDefaultTextStyle(ControlWidget *owner, std::optional<TextStyle> style)
{
    auto &table = styles();
    const auto it = table.constFind(owner);
    const bool had = it != table.constEnd();
    if (style ? had && *it == *style : !had)
        return;
    if (style) {
        if (!had)
            QObject::connect(owner, &QObject::destroyed, [owner] { styles().remove(owner); });
        table.insert(owner, *style);
    } else {
        table.remove(owner);
    }
    // Texts shown from an earlier build read it again (the owner too, when it is one: nothing
    // happens while it is building).
    owner->rebuild();
    if (had) {
        for (ControlWidget *w : owner->findChildren<ControlWidget *>())
            w->rebuild();
    }
}

void dropDefaultTextStyle(const ControlWidget *owner)
{
    styles().remove(owner);
}

std::optional<TextStyle> defaultTextStyle(const ControlWidget *widget)
{
    const auto &table = styles();
    if (table.isEmpty())
        return std::nullopt;
    for (const ControlWidget *w = widget; w; w = w->parentWidget()) {
        const auto it = table.constFind(w);
        if (it == table.constEnd())
            continue;
        TextStyle style = *it;
        // A content color set on the way up (by a widget below the owner) is nearer than the
        // style's color.
        for (const ControlWidget *v = widget; v != w && style.color; v = v->parentWidget()) {
            if (v->contentColor() != v->parentWidget()->contentColor())
                style.color.reset();
        }
        return style;
    }
    return std::nullopt;
}
