#pragma once

// A node of the control tree: id, type name and an ordered property map whose values may be
// controls themselves. Owned by whatever holds it (its parent's property map, a view);
// the parent link and the session's id index are weak.
//
// Threading: everything here runs on the Qt UI thread. Nothing blocks: a method call that
// waits for its handler parks a continuation and resumes from the event loop.
//
// Errors: reads with the wrong type, construction from bad maps and failing patch operations
// throw VornError subclasses (errors.h). Callers that sit on a Qt slot or an event-loop callback
// must catch them; the session does so for everything it dispatches.

#include "value.h"

#include <QList>
#include <QSharedData>

#include <functional>
#include <memory>
#include <optional>

class Control;
class ControlHost;
struct ControlHostAnchor;
class VornBackend;
class WeakValueMap;

// Reply of an asynchronous method handler: a result, or an error text (result then ignored).
// Call it exactly once, from the UI thread, now or later.
using MethodReply = std::function<void(Value result, std::optional<QString> error)>;
// A handler of the backend's method calls on one control ("focus", "scroll_to", ...).
// Unknown names should reply with the error "Unknown <Type> method: <name>".
using MethodHandler = std::function<void(const QString &name, const Value &args, MethodReply reply)>;

class Control : public std::enable_shared_from_this<Control> {
public:
    // Prefer fromMap(): it registers the node in its host's index.
    Control(qint64 id, const QString &type);
    ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    // ---- Construction -------------------------------------------------------------------
    // How many type names are kept for the life of the process (bounded).
    static qsizetype internedTypeNameCount();

    // Builds a node from a map with "_c" (text, required) and "_i" (integer). The node is put
    // into host's index before its children are built; nested maps with "_c" become child
    // controls with this node as parent. host may be null (a detached tree, used by tests).
    // Throws TypeError ("Missing _c field in data: ...", or a wrong "_c"/"_i" type), and
    // StateError when the id belongs to a live control that is still in host's tree (the page
    // and its window included): that control keeps the id and the tree is left unchanged.
    static ControlPtr fromMap(const ValueMap &map, ControlHost *host, const ControlPtr &parent = {});
    // Maps with "_c" become controls; other maps and lists are copied with their values
    // transformed; anything else is returned as it is.
    static Value transformIfControl(const Value &value, const ControlPtr &parent, ControlHost *host);

    // ---- Identity -------------------------------------------------------------------------
    qint64 id() const { return m_id; }
    const QString &type() const { return *m_type; }
    // The raw property map (never holds "_c"/"_i"). Mutating it directly skips notification;
    // use update()/updateProperties() instead.
    const ValueMap &properties() const { return m_properties; }
    ValueMap &properties() { return m_properties; }

    // ---- Reading properties ---------------------------------------------------------------
    // The raw value, nil when absent. A component wrapper ("C" control) in the slot is replaced
    // by its "_b" property, repeatedly.
    Value get(QByteArrayView name) const;
    bool has(QByteArrayView name) const { return !get(name).isNil(); }
    // Typed reads: the default when the value is nil or absent; otherwise the value must have
    // the type (an int reads as a double; anything reads as text through its text form), else
    // TypeError naming the property.
    QString getString(QByteArrayView name, const QString &def = {}) const;
    double getDouble(QByteArrayView name, double def = 0) const;
    qint64 getInt(QByteArrayView name, qint64 def = 0) const;
    bool getBool(QByteArrayView name, bool def = false) const;
    // Same, without a default: nullopt when nil or absent.
    std::optional<QString> getOptionalString(QByteArrayView name) const;
    std::optional<double> getOptionalDouble(QByteArrayView name) const;
    std::optional<qint64> getOptionalInt(QByteArrayView name) const;
    std::optional<bool> getOptionalBool(QByteArrayView name) const;

    // Child controls in a property (a single control or a list), wrappers unwrapped, only the
    // visible ones. Throws TypeError when an element is not a control.
    QList<ControlPtr> children(QByteArrayView name) const;
    // The control in a property when it is one (and visible, unless visibleOnly is false).
    ControlPtr child(QByteArrayView name, bool visibleOnly = true) const;
    // Replaces a component wrapper ("C") by its "_b" control, repeatedly; may give null.
    static ControlPtr unwrapComponent(ControlPtr control);

    bool visible() const { return getBool("visible", true); }
    // True when this node or any ancestor has "disabled" true.
    bool disabled() const;
    // This node's "adaptive", else the nearest ancestor's; nullopt when none sets it.
    std::optional<bool> adaptive() const;
    // The parent, skipping component wrappers; rawParent() does not skip them.
    ControlPtr parent() const;
    ControlPtr rawParent() const { return m_parent.lock(); }
    // The "_internals" map, or nil.
    Value internals() const;

    // The owning session, or null when the tree has none or the session is gone.
    VornBackend *backend() const;
    ControlHost *host() const;

    // ---- Plain form, equality ------------------------------------------------------------
    // The property map without nils, child controls as their own maps; no "_c"/"_i".
    ValueMap toMap() const;
    bool operator==(const Control &other) const;
    size_t hash(size_t seed = 0) const;

    // ---- Changes and notification ---------------------------------------------------------
    // Merges props into the property map (nested maps and same-id child controls merge; other
    // values are replaced). With shouldNotify each changed control is notified once. A change of
    // a key in the parent-notify list notifies the raw parent in any case. True if anything
    // changed.
    bool update(const ValueMap &props, bool shouldNotify);
    // A local change made by a view: merged through the session (which also tells the backend
    // when python is true). Without a session the merge is local only.
    void updateProperties(const ValueMap &props, bool python = true, bool notify = false);
    // Tells the listeners that this node changed (or the raw parent, when notifyParent is set).
    // While notifications are held, the node is told once when they are released.
    void notify();
    // Holds notifications (nestable) so that a burst of patches re-renders each changed node
    // once: the session holds them while it applies the patches of one read.
    static void holdNotifications();
    // Ends one hold; the outermost one tells every node noted meanwhile, in the order of their
    // first change. Nodes gone in between are skipped.
    static void releaseNotifications();
    void notifyParentIfPropertyChanged(QByteArrayView name);

    // A change of this node is reported to its parent instead of its own listeners. Set for
    // wrappers and by parents that draw their children themselves (canvas shapes, spans).
    bool notifyParent() const { return m_notifyParent; }
    void setNotifyParent(bool on) { m_notifyParent = on; }
    // Property names whose change also re-renders the parent; initially just "visible".
    QList<QByteArray> parentNotifyProperties() const;
    void setParentNotifyProperties(const QList<QByteArray> &names);

    // Listeners (views subscribing to re-render). Cheap: no QObject per control. The id is for
    // removal. Listeners may add or remove listeners while being notified. A listener or method
    // handler must not hold its own control strongly (that would be a cycle): capture a raw or
    // weak pointer, and remove it when the view goes away.
    int addListener(std::function<void()> listener);
    void removeListener(int listenerId);
    int listenerCount() const;

    // ---- Events ----------------------------------------------------------------------------
    // Sent to the backend only if the property "on_<name>" is exactly true.
    void triggerEvent(const QString &name, const Value &data = {});
    // Always sent.
    void triggerEventWithoutSubscribers(const QString &name, const Value &data = {});

    // ---- Methods called by the backend ----------------------------------------------------
    // Handlers run in registration order; the call's result is the single handler's result,
    // or the list of all results when there are several. Adding the first handler resumes the
    // calls that arrived before any handler (they share one wait).
    int addInvokeMethodListener(MethodHandler handler);
    void removeInvokeMethodListener(int handlerId);
    int invokeMethodListenerCount() const;
    // Asynchronous; reply is called exactly once, never before this function returns when a
    // handler is still missing. Failures: a handler's error text, or "No invoke method
    // listeners registered." when the handler that ended the wait was removed again.
    void invokeMethod(const QString &name, const Value &args, MethodReply reply);

    // ---- Patches --------------------------------------------------------------------------
    // Applies one patch (tree index + operations) to this node. Throws VornError with the
    // failing operation's text; operations before it stay applied and notified.
    void applyPatch(const ValueList &patch, ControlHost *host);

private:
    struct Interned {};

public:
    // For fromMap(): the type is already interned (the tag keeps other callers out).
    Control(qint64 id, const QString *type, Interned);

private:
    friend class WeakValueMap;
    struct Extras;
    struct PendingCall;
    Extras &extras();
    // Still part of its tree: every ancestor holds the node in its properties (or is being
    // built), up to a node without a parent.
    bool isAttached() const;
    void runHandlers(const QString &name, const Value &args, MethodReply reply);
    void resumePendingCalls();

    qint64 m_id;
    const QString *m_type; // interned (one shared text per type name), or m_ownType
    std::unique_ptr<QString> m_ownType;
    ValueMap m_properties;
    std::weak_ptr<Control> m_parent;
    QExplicitlySharedDataPointer<ControlHostAnchor> m_host;
    std::unique_ptr<Extras> m_extras; // listeners, handlers, pending calls: most nodes have none
    quint32 m_indexToken = 0;
    bool m_notifyParent = false;
    bool m_building = false; // fromMap() is building its children
    bool m_notifyHeld = false; // noted for the release of held notifications
};

// The link from a tree to its owner. A session implements it; a bare ControlHost is a tree
// without a backend (local merges only, events dropped), handy for tests and tools.
class ControlHost {
public:
    ControlHost();
    virtual ~ControlHost();
    ControlHost(const ControlHost &) = delete;
    ControlHost &operator=(const ControlHost &) = delete;

    WeakValueMap &controls() { return *m_controls; }
    const WeakValueMap &controls() const { return *m_controls; }

    virtual VornBackend *backend() { return nullptr; }
    // The id's live control gets update(props, notify); a session also tells the backend when
    // python is true. An id that is not in the index changes nothing.
    virtual void updateControl(qint64 id, const ValueMap &props, bool notify = false, bool python = true);
    virtual void triggerControlEvent(Control &control, const QString &name, const Value &data);
    virtual void triggerControlEventById(qint64 id, const QString &name, const Value &data);

    const QExplicitlySharedDataPointer<ControlHostAnchor> &anchor() const { return m_anchor; }

protected:
    // Cuts the trees' links to this host; subclasses call it first in their destructor so no
    // control reaches a half-destroyed session.
    void detachTrees();

private:
    QExplicitlySharedDataPointer<ControlHostAnchor> m_anchor;
    std::unique_ptr<WeakValueMap> m_controls;
};

struct ControlHostAnchor : QSharedData {
    ControlHost *host = nullptr;
};
