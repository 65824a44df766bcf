// Semantics and MergeSemantics: what assistive tools learn about a part of the page. Semantics
// makes its box one accessible node (role, name, description, states and the actions whose
// "on_" property is set) holding the content's own nodes; MergeSemantics makes its content one
// node named after everything inside it.

#include "controls/wrappers/wrappers_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"

#include <QAccessible>
#include <QMetaProperty>
#include <QTimer>

#include <functional>

namespace {

// The role the flags name, the first that is set winning.
QAccessible::Role roleOf(const Control &c)
{
    static const std::pair<const char *, QAccessible::Role> kRoles[] = {
        {"button", QAccessible::Button},      {"link", QAccessible::Link},   {"slider", QAccessible::Slider},
        {"text_field", QAccessible::EditableText}, {"image", QAccessible::Graphic}, {"header", QAccessible::Heading},
    };
    for (const auto &[flag, role] : kRoles)
        if (c.getBool(flag))
            return role;
    if (c.getOptionalBool("checked") || c.getOptionalBool("toggled") || c.getBool("mixed"))
        return QAccessible::CheckBox;
    if (c.getBool("container"))
        return QAccessible::Grouping;
    return c.get("label").isNil() ? QAccessible::Grouping : QAccessible::StaticText;
}

// The names of the accessible items below an item, in reading order.
void collectNames(QQuickItem *item, QStringList &names)
{
    for (QQuickItem *kid : item->childItems()) {
        if (!kid->isVisible())
            continue;
        // Texts are named by what they say, whether or not a tool has asked for them yet.
        if (kid->inherits("QQuickText") || kid->inherits("QQuickTextEdit")) {
            const QString text = kid->property("text").toString();
            if (!text.isEmpty())
                names << text;
            continue;
        }
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(kid)) {
            if (!iface->state().invisible) {
                const QString name = iface->text(QAccessible::Name);
                if (!name.isEmpty()) {
                    names << name;
                    continue;
                }
            }
        }
        collectNames(kid, names);
    }
}

// Hides every look below an item from assistive tools.
void ignoreAll(QQuickItem *item)
{
    for (QQuickItem *kid : item->childItems()) {
        accessibility::ignore(kid);
        ignoreAll(kid);
    }
}

// Calls back on any signal connected to changed(); deleting it drops every connection at once.
class ChangeWatcher : public QObject {
    Q_OBJECT
public:
    ChangeWatcher(QObject *parent, std::function<void()> onChange) : QObject(parent), m_onChange(std::move(onChange)) {}
public slots:
    void changed() { m_onChange(); }

private:
    std::function<void()> m_onChange;
};

class SemanticsBase : public ItemControlView<BoxLayout> {
public:
    using ItemControlView::ItemControlView;

protected:
    // The box becomes the node: it borrows the context of a look for its attached object.
    void makeNode()
    {
        if (m_look)
            return;
        m_look = context()->createVisual(QStringLiteral("SemanticsNode"), m_item);
        accessibility::ignore(m_look);
        accessibility::adoptContext(m_item, m_look);
    }
    QQuickItem *m_look = nullptr;
};

class SemanticsControl : public SemanticsBase {
public:
    using SemanticsBase::SemanticsBase;

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Semantics build: %1").arg(c.id()));
        m_item->setChild(buildWidget("content"));
        makeNode();
        QStringList description;
        for (const char *key : {"hint", "value", "tooltip", "on_tap_hint", "on_long_press_hint"})
            if (const auto text = c.getOptionalString(key); text && !text->isEmpty())
                description << *text;
        accessibility::Semantics s;
        s.role = roleOf(c);
        s.name = c.getString("label");
        s.description = description.join(QStringLiteral(", "));
        if (c.getBool("mixed"))
            s.checkState = Qt::PartiallyChecked;
        else if (auto checked = c.getOptionalBool("checked").has_value() ? c.getOptionalBool("checked")
                                                                          : c.getOptionalBool("toggled"))
            s.checkState = *checked ? Qt::Checked : Qt::Unchecked;
        if (auto selected = c.getOptionalBool("selected"))
            s.selected = *selected;
        s.focusable = c.getBool("focusable", s.role == QAccessible::Button || s.role == QAccessible::Link);
        s.ignored = c.getBool("hidden");
        accessibility::describe(m_item, s);
        m_item->setEnabled(!c.disabled());

        const std::weak_ptr<Control> weak = control();
        auto send = [weak](const char *name) -> std::function<void()> {
            return [weak, name] {
                if (auto ctl = weak.lock(); ctl && !ctl->disabled())
                    ctl->triggerEvent(QString::fromLatin1(name));
            };
        };
        auto when = [&](const char *flag, const char *event) {
            return c.getBool(flag) ? send(event) : std::function<void()>();
        };
        accessibility::setActions(m_item, {.press = when("on_click", "click"),
                                           .toggle = {},
                                           .increase = when("on_increase", "increase"),
                                           .decrease = when("on_decrease", "decrease"),
                                           .scrollUp = when("on_scroll_up", "scroll_up"),
                                           .scrollDown = when("on_scroll_down", "scroll_down"),
                                           .scrollLeft = when("on_scroll_left", "scroll_left"),
                                           .scrollRight = when("on_scroll_right", "scroll_right")});
        if (c.getBool("exclude_semantics") && m_item->child())
            ignoreAll(m_item->child());
    }
};

class MergeSemanticsControl : public SemanticsBase {
public:
    using SemanticsBase::SemanticsBase;

    void build() override
    {
        VORN_DEBUG(QStringLiteral("MergeSemantics build: %1").arg(control()->id()));
        m_item->setChild(buildWidget("content"));
        makeNode();
        // The content's names are read once its views have been built.
        scheduleMerge();
        merge();
    }

private:
    // The name follows the content: a text that changes, or items that come and go below the
    // box, read the names again (once per turn of the event loop).
    void scheduleMerge()
    {
        if (m_mergePending)
            return;
        m_mergePending = true;
        QTimer::singleShot(0, m_item, [this] {
            m_mergePending = false;
            merge();
        });
    }

    void watch(QQuickItem *item)
    {
        QObject::connect(item, &QQuickItem::childrenChanged, m_watcher, &ChangeWatcher::changed);
        QObject::connect(item, &QQuickItem::visibleChanged, m_watcher, &ChangeWatcher::changed);
        const QMetaObject *meta = item->metaObject();
        const int text = meta->indexOfProperty("text");
        if (text >= 0 && meta->property(text).hasNotifySignal())
            QObject::connect(item, meta->property(text).notifySignal(), m_watcher,
                             m_watcher->metaObject()->method(m_watcher->metaObject()->indexOfSlot("changed()")));
        for (QQuickItem *kid : item->childItems())
            watch(kid);
    }

    void merge()
    {
        QStringList names;
        if (m_item->child())
            collectNames(m_item->child(), names);
        accessibility::describe(m_item, {.role = QAccessible::Grouping, .name = names.join(u' '), .focusable = false});
        delete m_watcher;
        m_watcher = new ChangeWatcher(m_item, [this] { scheduleMerge(); });
        if (m_item->child())
            watch(m_item->child());
    }

    ChangeWatcher *m_watcher = nullptr;
    bool m_mergePending = false;
};

} // namespace

std::unique_ptr<ControlView> createSemanticsControl(ControlWidget *widget)
{
    return std::make_unique<SemanticsControl>(widget);
}

std::unique_ptr<ControlView> createMergeSemanticsControl(ControlWidget *widget)
{
    return std::make_unique<MergeSemanticsControl>(widget);
}

#include "semantics_control.moc"
