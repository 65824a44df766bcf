#include "control.h"
#include "control_build.h"

#include "diagnostics.h"
#include "secrets.h"
#include "errors.h"
#include "listener_list.h"
#include "weak_value_map.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <deque>
#include <utility>
#include <string_view>
#include <unordered_map>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Interning. Every "Text" control and every "text" key would otherwise hold its own copy of the
// same few bytes; the tables are per thread and bounded, so unusual keys simply go uninterned.

namespace {

// Held notifications (Control::holdNotifications), per thread like the trees they belong to.
thread_local int g_notifyHolds = 0;

std::vector<std::weak_ptr<Control>> &heldNotifications()
{
    thread_local std::vector<std::weak_ptr<Control>> held;
    return held;
}

// Building in steps (IncrementalBuild): the lists of controls whose tail still waits as plain
// maps, a stack so that the latest (the deepest, in the page's order) goes on first.
// The built part is in the owner's properties; the rest stays in the received list (shared, not
// copied: a list of 100,000 rows costs nothing more to defer than one of 1,000).
struct DeferredList {
    std::weak_ptr<Control> owner; // the control whose properties hold the list
    const ValueList *list;        // the built part, known by its address (a change makes a new one)
    Value source;                 // the list as received
    qsizetype next;               // the first element of `source` not built yet
    qsizetype total;              // elements that waited at first
};
thread_local std::vector<DeferredList> g_deferred;
thread_local qsizetype g_buildBudget = -1; // controls left to build now; negative: no limit
thread_local int g_buildDepth = 0;         // fromMap() calls running
thread_local bool g_finishing = false;
thread_local bool g_stepScheduled = false;
thread_local qsizetype g_stepBudget = 256; // controls per step, adapted to the step's cost
thread_local qsizetype g_listCap = -1;     // controls the next list builds at most now; negative: any
// A list that builds views only for what is in view needs only its first screenful and cache
// extent now, whatever the build's budget: rows of 20 pixels fill a tall window with a few dozen.
constexpr qsizetype kVirtualListUpFront = 150;

bool buildsOnDemand(const QString &type, const ValueMap &map)
{
    if (type != u"ListView" && type != u"GridView" && type != u"ReorderableListView")
        return false;
    const Value *onDemand = map.find("build_controls_on_demand");
    return !onDemand || !onDemand->isBool() || onDemand->toBool();
}
constexpr qint64 kStepTargetNs = 10'000'000;
constexpr int kStepGapMs = 16;

bool isControlMap(const Value &v)
{
    return v.isMap() && v.map().contains("_c");
}

void scheduleStep();
void returnFreedMemory();

constexpr size_t kInternLimit = 4096;
constexpr qsizetype kInternMaxLength = 48;

// Type names are a small vocabulary: they are kept for the life of the process, so a control
// holds a plain pointer to its type's text. Only the first kTypeInternLimit names are kept (the
// catalogue's and every extension's fit many times over); a backend that makes up names by the
// thousand gets nullptr past that, and each such control keeps its own text, freed with it.
constexpr size_t kTypeInternLimit = 1024;

QMutex &typeTableLock()
{
    static QMutex lock;
    return lock;
}

std::unordered_map<std::string_view, const QString *> *typeTable()
{
    static auto *table = new std::unordered_map<std::string_view, const QString *>();
    return table;
}

const QString *internType(QByteArrayView utf8)
{
    struct Interned {
        QByteArray utf8;
        QString text;
    };
    static auto *storage = new std::deque<Interned>(); // stable addresses, never freed
    auto *table = typeTable();
    QMutexLocker guard(&typeTableLock());
    const std::string_view key(utf8.data(), size_t(utf8.size()));
    auto it = table->find(key);
    if (it != table->end())
        return it->second;
    if (table->size() >= kTypeInternLimit)
        return nullptr;
    const Interned &entry = storage->emplace_back(Interned{utf8.toByteArray(), QString::fromUtf8(utf8)});
    table->emplace(std::string_view(entry.utf8.constData(), size_t(entry.utf8.size())), &entry.text);
    return &entry.text;
}

Value internKey(const Value &key)
{
    if (!key.isString() || key.utf8().size() > kInternMaxLength)
        return key;
    thread_local std::unordered_map<std::string_view, Value> table;
    const QByteArrayView utf8 = key.utf8();
    const std::string_view sv(utf8.data(), size_t(utf8.size()));
    auto it = table.find(sv);
    if (it != table.end())
        return it->second;
    if (table.size() >= kInternLimit)
        return key;
    // A deep copy: the key may be a view into a receive buffer that must not stay pinned.
    Value owned = Value::fromUtf8(QByteArray(utf8.data(), utf8.size()));
    const QByteArrayView ownedUtf8 = owned.utf8();
    return table.emplace(std::string_view(ownedUtf8.data(), size_t(ownedUtf8.size())), owned)
        .first->second;
}

QString idText(const Control &c)
{
    return c.type() + u'(' + QString::number(c.id()) + u')';
}

[[noreturn]] void typeError(const Control &c, QByteArrayView name, const char *expected, const Value &v)
{
    throw TypeError(QStringLiteral("Property \"%1\" of %2: expected %3, got %4 (%5)")
                        .arg(QString::fromUtf8(name), idText(c), QLatin1String(expected),
                             v.typeName(), v.toText()));
}

Value toPlain(const Value &v)
{
    if (v.isControl())
        return Value(v.control()->toMap());
    if (v.isList() && !v.list().isEmpty() && v.list().first().isControl()) {
        ValueList out;
        out.reserve(v.list().size());
        for (const Value &e : v.list())
            out.append(e.isControl() ? Value(e.control()->toMap()) : e);
        return Value(std::move(out));
    }
    return v;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct Control::PendingCall {
    QString name;
    Value args;
    MethodReply reply;
};

struct Control::Extras {
    ListenerList listeners;
    QList<std::pair<int, MethodHandler>> handlers;
    QList<PendingCall> pendingCalls; // calls waiting for the first handler: one shared wait
    std::optional<QList<QByteArray>> parentNotify;
    int nextId = 1;
};

Control::Control(qint64 id, const QString &type) : Control(id, internType(type.toUtf8()), Interned{})
{
    if (!m_type) {
        m_ownType = std::make_unique<QString>(type);
        m_type = m_ownType.get();
        m_notifyParent = type == u"C";
    }
}

Control::Control(qint64 id, const QString *type, Interned) : m_id(id), m_type(type)
{
    if (!m_type)
        return; // an uninterned name: the caller sets it

    if (*m_type == u"C")
        m_notifyParent = true;
}

Control::~Control()
{
    if (m_indexToken && m_host && m_host->host)
        m_host->host->controls().finalize(m_id, m_indexToken);
    if (m_extras) {
        // A call that can never be answered by a handler still gets its reply.
        const auto pending = std::move(m_extras->pendingCalls);
        for (const PendingCall &call : pending)
            call.reply({}, QStringLiteral("No invoke method listeners registered."));
    }
}

Control::Extras &Control::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

// ---- Construction ---------------------------------------------------------------------------

qsizetype Control::internedTypeNameCount()
{
    QMutexLocker guard(&typeTableLock());
    return qsizetype(typeTable()->size());
}

ControlPtr Control::fromMap(const ValueMap &map, ControlHost *host, const ControlPtr &parent)
{
    const Value *type = map.find("_c");
    if (!type)
        throw TypeError(QStringLiteral("Missing _c field in data: ") + Value(map).toText());
    if (!type->isString())
        throw TypeError(QStringLiteral("_c must be a text, got ") + type->typeName() + QStringLiteral(": ") +
                        type->toText());
    const Value *idValue = map.find("_i");
    if (!idValue || !idValue->isInt())
        throw TypeError(QStringLiteral("_i must be an integer, got ") +
                        (idValue ? idValue->typeName() + QStringLiteral(": ") + idValue->toText()
                                 : QStringLiteral("nothing")) +
                        QStringLiteral(" in ") + Value(map).toText());

    const qint64 id = idValue->toInt();
    ++g_buildDepth;
    struct DepthDone {
        ~DepthDone() { --g_buildDepth; }
    } depthDone;
    if (g_buildBudget > 0)
        --g_buildBudget;
    if (host) {
        // A second control under a live id would take over the index: every later patch or
        // method call for the first one would reach it instead.
        if (const ControlPtr owner = host->controls().get(id); owner && owner->isAttached())
            throw StateError(QStringLiteral("Control id %1 is already taken by %2: refusing the %3 that claims it")
                                 .arg(id)
                                 .arg(idText(*owner), type->toString()));
    }
    auto control = std::make_shared<Control>(id, internType(type->utf8()), Interned{});
    if (!control->m_type) {
        control->m_ownType = std::make_unique<QString>(type->toString());
        control->m_type = control->m_ownType.get();
        control->m_notifyParent = *control->m_type == u"C";
    }
    if (parent)
        control->m_parent = parent;
    if (host) {
        control->m_host = host->anchor();
        host->controls().set(control->m_id, control);
    }
    control->m_building = true;
    struct BuildingDone {
        Control &c;
        ~BuildingDone() { c.m_building = false; }
    } buildingDone{*control};
    control->m_properties.reserve(map.size() - 2);
    const bool virtualList = g_buildBudget >= 0 && buildsOnDemand(*control->m_type, map);
    for (const auto &[key, value] : map) {
        if (key.isString()) {
            const QByteArrayView k = key.utf8();
            if (k == "_c" || k == "_i")
                continue;
            if (virtualList && k == "controls")
                g_listCap = kVirtualListUpFront;
        }
        control->m_properties.append(internKey(key), transformIfControl(value, control, host));
    }
    return control;
}

namespace {

bool holdsControl(const Value &value, const Control *control)
{
    switch (value.type()) {
    case Value::Type::Control:
        return value.control().get() == control;
    case Value::Type::List:
        for (const Value &v : value.list())
            if (holdsControl(v, control))
                return true;
        return false;
    case Value::Type::Map:
        for (const auto &[k, v] : value.map())
            if (holdsControl(v, control))
                return true;
        return false;
    default:
        return false;
    }
}

} // namespace

bool Control::isAttached() const
{
    ControlPtr hold;
    const Control *c = this;
    while (!c->m_building) {
        ControlPtr parent = c->m_parent.lock();
        if (!parent || parent->m_building)
            return true;
        bool held = false;
        for (const auto &[k, v] : parent->m_properties) {
            if (holdsControl(v, c)) {
                held = true;
                break;
            }
        }
        if (!held)
            return false;
        hold = std::move(parent);
        c = hold.get();
    }
    return true;
}

Value transformReplacing(Value *slot, const Value &value, const ControlPtr &parent, ControlHost *host)
{
    if (!slot)
        return Control::transformIfControl(value, parent, host);
    Value old = std::exchange(*slot, Value());
    try {
        return Control::transformIfControl(value, parent, host);
    } catch (...) {
        *slot = std::move(old);
        throw;
    }
}

Value Control::transformIfControl(const Value &value, const ControlPtr &parent, ControlHost *host)
{
    switch (value.type()) {
    case Value::Type::Map: {
        const ValueMap &map = value.map();
        if (map.contains("_c"))
            return Value(fromMap(map, host, parent));
        ValueMap out;
        out.reserve(map.size());
        for (const auto &[k, v] : map)
            out.append(internKey(k), transformIfControl(v, parent, host));
        return Value(std::move(out));
    }
    case Value::Type::List: {
        const ValueList &list = value.list();
        const qsizetype cap = std::exchange(g_listCap, -1); // for this list, not the ones inside
        ValueList out;
        const size_t below = g_deferred.size(); // lists deferred meanwhile come earlier in the page
        qsizetype i = 0;
        for (; i < list.size(); ++i) {
            if ((g_buildBudget == 0 || (cap >= 0 && i >= cap)) && parent && isControlMap(list.at(i)))
                break; // the rest waits for the next steps
            if (i == 0)
                out.reserve(cap >= 0 ? std::min(cap, list.size()) : list.size());
            out.append(transformIfControl(list.at(i), parent, host));
        }
        if (i == list.size())
            return Value(std::move(out));
        Value result(std::move(out));
        g_deferred.insert(g_deferred.begin() + qsizetype(below), {parent, &result.list(), value, i, list.size() - i});
        scheduleStep();
        return result;
    }
    default:
        return value;
    }
}

// ---- Reading ---------------------------------------------------------------------------------

Value Control::get(QByteArrayView name) const
{
    const Value *v = m_properties.find(name);
    if (!v || v->isNil())
        return {};
    if (v->isControl()) {
        const ControlPtr c = v->control();
        if (*c->m_type == u"C")
            return c->get("_b");
    }
    return *v;
}

QString Control::getString(QByteArrayView name, const QString &def) const
{
    return getOptionalString(name).value_or(def);
}

double Control::getDouble(QByteArrayView name, double def) const
{
    return getOptionalDouble(name).value_or(def);
}

qint64 Control::getInt(QByteArrayView name, qint64 def) const
{
    return getOptionalInt(name).value_or(def);
}

bool Control::getBool(QByteArrayView name, bool def) const
{
    return getOptionalBool(name).value_or(def);
}

std::optional<QString> Control::getOptionalString(QByteArrayView name) const
{
    const Value v = get(name);
    if (v.isNil())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    return v.toText();
}

std::optional<double> Control::getOptionalDouble(QByteArrayView name) const
{
    const Value v = get(name);
    if (v.isNil())
        return std::nullopt;
    if (!v.isNumber())
        typeError(*this, name, "float", v);
    return v.toDouble();
}

std::optional<qint64> Control::getOptionalInt(QByteArrayView name) const
{
    const Value v = get(name);
    if (v.isNil())
        return std::nullopt;
    if (!v.isInt())
        typeError(*this, name, "int", v);
    return v.toInt();
}

std::optional<bool> Control::getOptionalBool(QByteArrayView name) const
{
    const Value v = get(name);
    if (v.isNil())
        return std::nullopt;
    if (!v.isBool())
        typeError(*this, name, "bool", v);
    return v.toBool();
}

ControlPtr Control::unwrapComponent(ControlPtr control)
{
    while (control && *control->m_type == u"C")
        control = control->m_properties.value("_b").control();
    return control;
}

QList<ControlPtr> Control::children(QByteArrayView name) const
{
    const Value v = get(name);
    QList<ControlPtr> out;
    auto take = [&](const Value &e) {
        if (!e.isControl())
            typeError(*this, name, "a list of controls", e);
        ControlPtr c = unwrapComponent(e.control());
        if (c && c->visible())
            out.append(std::move(c));
    };
    if (v.isNil())
        return out;
    if (v.isList()) {
        out.reserve(v.list().size());
        for (const Value &e : v.list())
            take(e);
    } else {
        take(v);
    }
    return out;
}

ControlPtr Control::child(QByteArrayView name, bool visibleOnly) const
{
    const Value v = get(name);
    if (!v.isControl())
        return {};
    ControlPtr c = v.control();
    if (visibleOnly && !c->visible())
        return {};
    return c;
}

bool Control::disabled() const
{
    ControlPtr hold;
    for (const Control *c = this; c;) {
        if (c->getBool("disabled", false))
            return true;
        hold = c->m_parent.lock();
        c = hold.get();
    }
    return false;
}

std::optional<bool> Control::adaptive() const
{
    ControlPtr hold;
    for (const Control *c = this; c;) {
        if (auto a = c->getOptionalBool("adaptive"))
            return a;
        hold = c->m_parent.lock();
        c = hold.get();
    }
    return std::nullopt;
}

ControlPtr Control::parent() const
{
    ControlPtr p = m_parent.lock();
    while (p && *p->m_type == u"C")
        p = p->m_parent.lock();
    return p;
}

Value Control::internals() const
{
    const Value v = get("_internals");
    return v.isMap() ? v : Value();
}

ControlHost *Control::host() const
{
    return m_host ? m_host->host : nullptr;
}

VornBackend *Control::backend() const
{
    ControlHost *h = host();
    return h ? h->backend() : nullptr;
}

// ---- Plain form ------------------------------------------------------------------------------

ValueMap Control::toMap() const
{
    ValueMap out;
    out.reserve(m_properties.size());
    for (const auto &[k, v] : m_properties)
        if (!v.isNil())
            out.append(k, toPlain(v));
    return out;
}

bool Control::operator==(const Control &other) const
{
    return m_id == other.m_id && *m_type == *other.m_type && m_properties == other.m_properties;
}

size_t Control::hash(size_t seed) const
{
    return qHash(m_id, seed) ^ (qHash(*m_type, seed) * 31) ^ (Value(m_properties).hash(seed) * 131);
}

bool controlValueEquals(const Control &a, const Control &b) { return a == b; }
size_t controlValueHash(const Control &control, size_t seed) { return control.hash(seed); }
QString controlValueText(const Control &control) { return Value(control.toMap()).toText(); }

// ---- Changes ---------------------------------------------------------------------------------

namespace {

void mergeMaps(Control &control, ValueMap &target, const ValueMap &source, QList<QByteArray> &changed,
               QList<ControlPtr> &toNotify, const QByteArray &prefix, ControlHost *host)
{
    for (const auto &[key, value] : source) {
        const QByteArray keyText = key.isString() ? key.utf8().toByteArray() : key.toText().toUtf8();
        const QByteArray path = prefix.isEmpty() ? keyText : prefix + '.' + keyText;
        Value *current = target.find(key);
        if (current && current->isMap() && value.isMap()) {
            mergeMaps(control, current->mapRef(), value.map(), changed, toNotify, path, host);
            continue;
        }
        if (current && current->isControl() && value.isMap()) {
            const ControlPtr child = current->control();
            const Value *childId = value.map().find("_i");
            if (childId && childId->isInt() && childId->toInt() == child->id()) {
                mergeMaps(*child, child->properties(), value.map(), changed, toNotify, path, host);
                continue;
            }
        }
        if (current && *current == value)
            continue;
        if (key.isString() && (key.utf8() == "_i" || key.utf8() == "_c"))
            continue;
        Value transformed = transformReplacing(current, value, control.shared_from_this(), host);
        if (current)
            *current = std::move(transformed);
        else
            target.append(key, std::move(transformed));
        changed.append(path);
        bool seen = false;
        for (const ControlPtr &c : toNotify)
            if (c->id() == control.id()) {
                seen = true;
                break;
            }
        if (!seen)
            toNotify.append(control.shared_from_this());
    }
}

} // namespace

bool Control::update(const ValueMap &props, bool shouldNotify)
{
    QList<QByteArray> changed;
    QList<ControlPtr> toNotify;
    mergeMaps(*this, m_properties, props, changed, toNotify, {}, host());
    if (shouldNotify)
        for (const ControlPtr &c : toNotify)
            c->notify();
    const QList<QByteArray> watched = parentNotifyProperties();
    for (const QByteArray &path : changed) {
        if (watched.contains(path)) {
            if (const ControlPtr p = m_parent.lock())
                p->notify();
            break;
        }
    }
    return !changed.isEmpty();
}

void Control::updateProperties(const ValueMap &props, bool python, bool notify)
{
    if (ControlHost *h = host())
        h->updateControl(m_id, props, notify, python);
    else
        update(props, notify);
}

void Control::notify()
{
    VORN_DEBUG(QStringLiteral("Notify ") + idText(*this));
    if (m_notifyParent) {
        if (const ControlPtr p = m_parent.lock())
            p->notify();
        return;
    }
    if (!m_extras || m_extras->listeners.isEmpty())
        return;
    if (g_notifyHolds > 0) {
        if (!m_notifyHeld) {
            m_notifyHeld = true;
            heldNotifications().push_back(weak_from_this());
        }
        return;
    }
    // The node is held alive in case a listener drops the last owner.
    const ControlPtr keep = weak_from_this().lock();
    m_extras->listeners.notify();
}

void Control::holdNotifications()
{
    ++g_notifyHolds;
}

void Control::releaseNotifications()
{
    if (g_notifyHolds == 0 || --g_notifyHolds > 0)
        return;
    // Listeners may change nodes again; those changes notify at once (nothing is held now).
    const std::vector<std::weak_ptr<Control>> held = std::exchange(heldNotifications(), {});
    for (const std::weak_ptr<Control> &weak : held) {
        if (const ControlPtr node = weak.lock()) {
            node->m_notifyHeld = false;
            if (node->m_extras && !node->m_extras->listeners.isEmpty())
                node->m_extras->listeners.notify();
        }
    }
}

void Control::notifyParentIfPropertyChanged(QByteArrayView name)
{
    if (!parentNotifyProperties().contains(name.toByteArray()))
        return;
    if (const ControlPtr p = m_parent.lock()) {
        VORN_DEBUG(QStringLiteral("notifyParentIfPropertyChanged: ") + idText(*this) + u'.' +
                   QString::fromUtf8(name));
        p->notify();
    }
}

QList<QByteArray> Control::parentNotifyProperties() const
{
    if (m_extras && m_extras->parentNotify)
        return *m_extras->parentNotify;
    static const QList<QByteArray> defaults{QByteArrayLiteral("visible")};
    return defaults;
}

void Control::setParentNotifyProperties(const QList<QByteArray> &names)
{
    extras().parentNotify = names;
}

int Control::addListener(std::function<void()> listener)
{
    return extras().listeners.add(std::move(listener));
}

void Control::removeListener(int listenerId)
{
    if (m_extras)
        m_extras->listeners.remove(listenerId);
}

int Control::listenerCount() const
{
    return m_extras ? int(m_extras->listeners.size()) : 0;
}

// ---- Events ----------------------------------------------------------------------------------

void Control::triggerEvent(const QString &name, const Value &data)
{
    if (ControlHost *h = host())
        h->triggerControlEvent(*this, name, data);
}

void Control::triggerEventWithoutSubscribers(const QString &name, const Value &data)
{
    if (ControlHost *h = host())
        h->triggerControlEventById(m_id, name, data);
}

// ---- Methods ---------------------------------------------------------------------------------

namespace {
// How long a call waits for a handler: views register theirs as patches build them, so one that
// is missing after this will not come.
constexpr int kHandlerGraceMs = 100;
} // namespace

int Control::addInvokeMethodListener(MethodHandler handler)
{
    Extras &x = extras();
    const int handlerId = x.nextId++;
    x.handlers.append({handlerId, std::move(handler)});
    if (!x.pendingCalls.isEmpty()) {
        // Resume from the event loop, as an awaited completion would, so the view that is
        // registering finishes its setup first.
        QTimer::singleShot(0, [weak = weak_from_this()] {
            if (const ControlPtr self = weak.lock())
                self->resumePendingCalls();
        });
    }
    return handlerId;
}

void Control::removeInvokeMethodListener(int handlerId)
{
    if (!m_extras)
        return;
    auto &h = m_extras->handlers;
    for (qsizetype i = 0; i < h.size(); ++i)
        if (h[i].first == handlerId) {
            h.remove(i);
            return;
        }
}

int Control::invokeMethodListenerCount() const
{
    return m_extras ? int(m_extras->handlers.size()) : 0;
}

void Control::invokeMethod(const QString &name, const Value &args, MethodReply reply)
{
    VORN_DEBUG(idText(*this) + u'.' + name + u'(' + (secrets::obscures(*this) ? secrets::masked(args) : args).toText() +
               u')');
    Extras &x = extras();
    if (x.handlers.isEmpty()) {
        const bool firstWaiting = x.pendingCalls.isEmpty();
        x.pendingCalls.append({name, args, std::move(reply)});
        if (firstWaiting) {
            // Views register their handlers while patches build them, so a handler that is not
            // there once the views caught up will not come (the control is not shown, or this
            // client has no view or service of its type): answer now instead of letting the
            // backend wait for its timeout.
            QTimer::singleShot(kHandlerGraceMs, [weak = weak_from_this()] {
                const ControlPtr self = weak.lock();
                if (!self || !self->m_extras || !self->m_extras->handlers.isEmpty())
                    return;
                const auto pending = std::move(self->m_extras->pendingCalls);
                self->m_extras->pendingCalls.clear();
                for (const PendingCall &call : pending)
                    call.reply({}, QStringLiteral("%1.%2 has no handler on this client: the %1 is not shown, "
                                                  "or this client does not implement it")
                                       .arg(self->type(), call.name));
            });
        }
        return;
    }
    runHandlers(name, args, std::move(reply));
}

void Control::resumePendingCalls()
{
    if (!m_extras)
        return;
    const auto pending = std::move(m_extras->pendingCalls);
    m_extras->pendingCalls.clear();
    for (const PendingCall &call : pending) {
        if (m_extras->handlers.isEmpty())
            call.reply({}, QStringLiteral("No invoke method listeners registered."));
        else
            runHandlers(call.name, call.args, call.reply);
    }
}

namespace {

// One call running through a snapshot of the handlers, one after the other.
struct HandlerChain : std::enable_shared_from_this<HandlerChain> {
    QString name;
    Value args;
    QList<MethodHandler> handlers;
    ValueList results;
    MethodReply reply;
    bool finished = false;

    void finish(Value result, std::optional<QString> error)
    {
        if (finished)
            return;
        finished = true;
        reply(std::move(result), std::move(error));
    }

    void step()
    {
        if (finished)
            return;
        const qsizetype index = results.size();
        if (index == handlers.size()) {
            finish(handlers.size() == 1 ? results.first() : Value(results), std::nullopt);
            return;
        }
        auto self = shared_from_this();
        auto answered = std::make_shared<bool>(false);
        MethodReply next = [self, answered, index](Value result, std::optional<QString> error) {
            if (*answered || self->finished)
                return;
            *answered = true;
            if (error) {
                self->finish({}, std::move(error));
                return;
            }
            if (self->results.size() == index) {
                self->results.append(std::move(result));
                self->step();
            }
        };
        try {
            handlers[index](name, args, next);
        } catch (const std::exception &e) {
            if (!*answered) {
                *answered = true;
                finish({}, QString::fromUtf8(e.what()));
            }
        }
    }
};

} // namespace

void Control::runHandlers(const QString &name, const Value &args, MethodReply reply)
{
    auto chain = std::make_shared<HandlerChain>();
    chain->name = name;
    chain->args = args;
    for (const auto &entry : m_extras->handlers)
        chain->handlers.append(entry.second);
    chain->results.reserve(chain->handlers.size());
    chain->reply = std::move(reply);
    chain->step();
}

// ---- Building in steps -----------------------------------------------------------------------

namespace {

// Whether the value is the list at the address or holds it in plain lists and maps (not inside
// controls, built or waiting: their lists belong to them).
bool holdsList(const Value &value, const ValueList *list)
{
    if (value.isList()) {
        if (&value.list() == list)
            return true;
        for (const Value &e : value.list())
            if (holdsList(e, list))
                return true;
    } else if (value.isMap() && !isControlMap(value)) {
        for (const auto &[k, v] : value.map())
            if (holdsList(v, list))
                return true;
    }
    return false;
}

// The value holding the list, reached for writing: containers on the way that are shared with
// a copy are detached, so the copy keeps what it had.
Value *findList(ValueMap &map, const ValueList *list);

Value *findListIn(Value &value, const ValueList *list)
{
    if (value.isList()) {
        if (&value.list() == list)
            return &value;
        for (qsizetype i = 0; i < value.list().size(); ++i)
            if (holdsList(value.list().at(i), list))
                return findListIn(value.listRef()[i], list);
        return nullptr;
    }
    return value.isMap() ? findList(value.mapRef(), list) : nullptr;
}

Value *findList(ValueMap &map, const ValueList *list)
{
    for (auto &entry : map)
        if (holdsList(entry.second, list))
            return findListIn(entry.second, list);
    return nullptr;
}

// Builds elements of the top list while the budget lasts, or until building one of them left a
// list of its own waiting (that one goes next, keeping the page's order). A finished list leaves
// the stack; its owner is noted for notification.
void resumeTopList(QList<ControlPtr> &grown)
{
    const size_t k = g_deferred.size() - 1;
    const ControlPtr owner = g_deferred[k].owner.lock();
    Value *slot = owner ? findList(owner->properties(), g_deferred[k].list) : nullptr;
    if (!slot) {
        // The control or the list is gone (replaced by a change): nothing left to build.
        g_deferred.erase(g_deferred.begin() + qsizetype(k));
        return;
    }
    ControlHost *host = owner->host();
    ValueList &list = slot->listRef(); // detaches a list shared with a reader's copy
    const Value source = g_deferred[k].source; // held: the entry may move while building
    const ValueList &raw = source.list();
    qsizetype next = g_deferred[k].next;
    while (next < raw.size() && g_buildBudget != 0 && g_deferred.size() == k + 1) {
        try {
            list.append(Control::transformIfControl(raw.at(next), owner, host));
        } catch (const std::exception &e) {
            VORN_DEBUG(QStringLiteral("Dropping a control of %1(%2) that cannot be built: %3")
                           .arg(owner->type())
                           .arg(owner->id())
                           .arg(QString::fromUtf8(e.what())));
        }
        ++next;
    }
    if (!grown.contains(owner))
        grown.append(owner);
    if (next >= raw.size()) {
        g_deferred.erase(g_deferred.begin() + qsizetype(k));
    } else {
        g_deferred[k].list = &list;
        g_deferred[k].next = next;
    }
}

void notifyGrown(const QList<ControlPtr> &grown)
{
    for (const ControlPtr &c : grown)
        c->notify();
}

void runStep()
{
    g_stepScheduled = false;
    if (g_deferred.empty() || g_finishing)
        return;
    QElapsedTimer clock;
    clock.start();
    QList<ControlPtr> grown;
    qsizetype built = 0;
    {
        const qsizetype saved = std::exchange(g_buildBudget, g_stepBudget);
        while (!g_deferred.empty() && g_buildBudget != 0)
            resumeTopList(grown);
        built = g_stepBudget - std::max<qsizetype>(g_buildBudget, 0);
        g_buildBudget = saved;
    }
    notifyGrown(grown);
    // The next step aims at the target time, views built for the new controls included. A cost
    // that does not shrink with the step (a list re-reading all its items) is paid a bounded
    // number of times: a step takes at least a 32nd of the biggest list that waits.
    const qint64 ns = std::max<qint64>(clock.nsecsElapsed(), 1);
    qsizetype share = 16;
    for (const DeferredList &d : g_deferred)
        share = std::max(share, d.total / 32);
    const double perControl = double(ns) / double(std::max<qsizetype>(built, 1));
    g_stepBudget = std::max(qsizetype(kStepTargetNs / perControl), share);
    if (!g_deferred.empty())
        scheduleStep();
    else
        returnFreedMemory();
}

// A big build leaves the message it was built from freed in the middle of the heap, where the
// allocator keeps it resident: hand those pages back to the system.
void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void scheduleStep()
{
    if (g_stepScheduled)
        return;
    g_stepScheduled = true;
    // A frame's time between steps: the window draws and takes input in between (the first
    // frame of a page comes before its first step).
    QTimer::singleShot(kStepGapMs, Qt::PreciseTimer, [] { runStep(); });
}

} // namespace

IncrementalBuild::IncrementalBuild(qsizetype controls) : m_saved(g_buildBudget)
{
    if (g_buildBudget < 0)
        g_buildBudget = std::max<qsizetype>(controls, 1);
}

IncrementalBuild::~IncrementalBuild()
{
    g_buildBudget = m_saved;
}

void finishDeferredBuilds()
{
    if (g_deferred.empty() || g_finishing || g_buildDepth > 0)
        return;
    g_finishing = true;
    const qsizetype saved = std::exchange(g_buildBudget, -1);
    QList<ControlPtr> grown;
    while (!g_deferred.empty())
        resumeTopList(grown);
    g_buildBudget = saved;
    g_finishing = false;
    notifyGrown(grown);
    returnFreedMemory();
}

qsizetype deferredBuildCount()
{
    return qsizetype(g_deferred.size());
}

// ---- Host ------------------------------------------------------------------------------------

ControlHost::ControlHost()
    : m_anchor(new ControlHostAnchor), m_controls(std::make_unique<WeakValueMap>())
{
    m_anchor->host = this;
}

ControlHost::~ControlHost()
{
    detachTrees();
}

void ControlHost::detachTrees()
{
    m_anchor->host = nullptr;
}

void ControlHost::updateControl(qint64 id, const ValueMap &props, bool notify, bool)
{
    if (const ControlPtr c = m_controls->get(id))
        c->update(props, notify);
}

void ControlHost::triggerControlEvent(Control &, const QString &, const Value &) {}
void ControlHost::triggerControlEventById(qint64, const QString &, const Value &) {}

// ---- Index -----------------------------------------------------------------------------------

void WeakValueMap::set(qint64 id, const ControlPtr &control)
{
    auto it = m_entries.find(id);
    if (it != m_entries.end())
        it->control->m_indexToken = 0; // its end must not remove the new entry
    if (++m_nextToken == 0)
        ++m_nextToken;
    control->m_indexToken = m_nextToken;
    m_entries.insert(id, Entry{control.get(), m_nextToken});
}

ControlPtr WeakValueMap::get(qint64 id) const
{
    auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd() && !g_deferred.empty() && g_buildDepth == 0 && !g_finishing) {
        // The id may be one of the controls still waiting: everything is built first.
        finishDeferredBuilds();
        it = m_entries.constFind(id);
    }
    return it == m_entries.constEnd() ? ControlPtr() : it->control->weak_from_this().lock();
}

void WeakValueMap::remove(qint64 id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    VORN_DEBUG(QStringLiteral("WeakValueMap.remove: ") + QString::number(id));
    it->control->m_indexToken = 0;
    m_entries.erase(it);
}

void WeakValueMap::finalize(qint64 id, quint32 token)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end() || it->token != token)
        return;
    VORN_DEBUG(QStringLiteral("WeakValueMap.finalizer: ") + QString::number(id));
    m_entries.erase(it);
}
