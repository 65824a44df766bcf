// Randomised patch streams. A seeded generator builds a tree and a stream of patches; each patch
// is applied both to the live control tree and to a plain reference model (maps with "_c"/"_i"),
// then the live tree must equal a tree rebuilt from the model's maps, its id index must hold
// exactly the reachable controls, and every control must know its parent.
// VORN_PATCH_SEED=<n> replays one seed.

#include "models/control.h"
#include "models/errors.h"
#include "models/weak_value_map.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Draws every random choice from one seeded QRandomGenerator, so a seed fixes the whole tree and
// the whole patch stream; a changed call order changes every later draw.
class Generator {
public:
    explicit Generator(quint32 seed) : m_rng(seed) {}

    // Returns a value in 0..n-1; n must be positive.
    int pick(int n) { return int(m_rng.bounded(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    Value scalar()
    {
        switch (pick(5)) {
        case 0: return Value(pick(100));
        // Yields multiples of 0.125 from 0 to 124.875, which are exact in binary, so doubles in
        // the model and in the live tree compare equal.
        case 1: return Value(pick(1000) / 8.0);
        case 2: return Value(chance(50));
        case 3: return Value();
        default: return Value(QStringLiteral("t%1").arg(pick(50)));
        }
    }

    // Builds a control map with "_c" and a fresh "_i", zero to three "p0".."p3" properties
    // (duplicate keys overwrite), an optional one-key "style" map, and, while depth remains, zero
    // to three children; depth 3 gives at most 40 controls, ids 100 to 139.
    ValueMap control(int depth)
    {
        ValueMap m{{"_c", kTypes[pick(4)]}, {"_i", m_nextId++}};
        for (int i = pick(3); i > 0; --i)
            m.insert(QStringLiteral("p%1").arg(pick(4)), scalar());
        if (chance(40))
            m.insert("style", ValueMap{{"k0", scalar()}});
        if (depth > 0 && chance(70)) {
            ValueList children;
            for (int i = pick(4); i > 0; --i)
                children.append(control(depth - 1));
            m.insert("controls", children);
        }
        return m;
    }

private:
    static constexpr const char *kTypes[] = {"Column", "Row", "Text", "Container"};
    QRandomGenerator m_rng;
    // Shared by every control built by one generator, so ids in one tree never repeat.
    qint64 m_nextId = 100;
};

// Reference semantics over plain maps: a path leads through maps and lists.
Value *at(Value &root, const ValueList &path)
{
    // Each key of the path descends one level: a map by key, a list by integer index; an
    // out-of-range index, a missing key or a scalar on the way yields nullptr.
    Value *v = &root;
    for (const Value &key : path) {
        if (v->isMap()) {
            v = v->mapRef().find(key);
        } else if (v->isList()) {
            const qint64 i = key.toInt(-1);
            if (i < 0 || i >= v->list().size())
                return nullptr;
            v = &v->listRef()[i];
        } else {
            return nullptr;
        }
        if (!v)
            return nullptr;
    }
    return v;
}

// Records the path of every map holding "_c", the root included as the empty path, and descends
// into every value, style maps too, so nested controls anywhere are found.
void collectControls(const Value &v, ValueList path, QList<ValueList> &out)
{
    if (v.isMap()) {
        if (v.map().contains("_c"))
            out.append(path);
        for (const auto &[k, child] : v.map()) {
            ValueList p = path;
            p.append(k);
            collectControls(child, p, out);
        }
    } else if (v.isList()) {
        for (qsizetype i = 0; i < v.list().size(); ++i) {
            ValueList p = path;
            p.append(Value(qint64(i)));
            collectControls(v.list().at(i), p, out);
        }
    }
}

// Checks the index and parent links of a live subtree; counts its controls.
int checkLinks(const ControlPtr &c, const ControlPtr &parent, ControlHost &host, QString &problem);

// Controls found inside lists or plain maps, such as "controls" or "style", are children of owner;
// nested maps never become owners themselves.
int checkValueLinks(const Value &v, const ControlPtr &owner, ControlHost &host, QString &problem)
{
    if (v.isControl())
        return checkLinks(v.control(), owner, host, problem);
    int n = 0;
    if (v.isList())
        for (const Value &e : v.list())
            n += checkValueLinks(e, owner, host, problem);
    if (v.isMap())
        for (const auto &[k, e] : v.map())
            n += checkValueLinks(e, owner, host, problem);
    return n;
}

// The index must return this very pointer for the id, not an equal control, and the raw parent
// must be exactly the control whose property holds it; the count includes c itself.
int checkLinks(const ControlPtr &c, const ControlPtr &parent, ControlHost &host, QString &problem)
{
    if (host.controls().get(c->id()) != c)
        problem += QStringLiteral(" id %1 not indexed;").arg(c->id());
    if (c->rawParent() != parent)
        problem += QStringLiteral(" id %1 has the wrong parent;").arg(c->id());
    int n = 1;
    for (const auto &[k, v] : c->properties())
        n += checkValueLinks(v, c, host, problem);
    return n;
}

// The patch starts with the tree index and is followed by zero or more operations; target is the
// "_i" of the control the patch is applied to.
struct Step {
    ValueList patch;
    qint64 target = 0;
};

} // namespace

class TestPatchRandom : public QObject {
    Q_OBJECT

private:
    // Builds one random patch for a random control of the model, applying it to the model.
    Step makePatch(Generator &g, Value &model, qint64 &nextId)
    {
        QList<ValueList> controls;
        collectControls(model, {}, controls);
        // Never empty: the root map holds "_c", so the empty path is always collected.
        const ValueList base = controls.at(g.pick(int(controls.size())));
        Value *target = at(model, base);

        // Node 0: the control; 1: its "controls"; 2: its "style"; 3: a child control; 4: that
        // child's "controls".
        QHash<qint64, ValueList> nodes{{0, {}}};
        ValueMap index0;
        if (target->map().contains("controls"))
            nodes.insert(1, ValueList{"controls"});
        if (target->map().contains("style"))
            nodes.insert(2, ValueList{"style"});
        // With no "controls" the list is empty and no node 3 or 4 is defined.
        const ValueList kids = target->map().value("controls").list();
        if (!kids.isEmpty()) {
            const int k = g.pick(int(kids.size()));
            nodes.insert(3, ValueList{"controls", k});
            if (kids.at(k).map().contains("controls"))
                nodes.insert(4, ValueList{"controls", k, "controls"});
        }
        // The tree index as the backend writes it: nested by key path.
        Value treeIndex = ValueList{0};
        auto child = [&](qint64 n) -> Value {
            ValueMap sub;
            if (n == 3 && nodes.contains(4))
                sub.insert("controls", ValueList{4});
            return sub.isEmpty() ? Value(ValueList{n}) : Value(ValueList{n, sub});
        };
        ValueMap top;
        if (nodes.contains(1))
            top.insert("controls", ValueList{1});
        if (nodes.contains(2))
            top.insert("style", ValueList{2});
        if (nodes.contains(3)) {
            // "controls" holds both node 1 (the list) and, below it, the child's node 3.
            top.insert("controls", ValueList{1, ValueMap{{k3Key(nodes), child(3)}}});
        }
        if (!top.isEmpty())
            treeIndex = ValueList{0, top};

        Step step;
        // Read before any operation changes the model, so it names the control the live tree must
        // look up.
        step.target = target->map().value("_i").toInt();
        step.patch.append(treeIndex);
        for (int ops = 1 + g.pick(3); ops > 0; --ops) {
            // Re-resolved for each operation because an earlier insert or removal can move list
            // elements and leave earlier pointers into the model dangling.
            Value *t = at(model, base);
            auto container = [&](qint64 n) -> Value * { return nodes.contains(n) ? at(*t, nodes.value(n)) : nullptr; };
            const qint64 n = nodes.keys().at(g.pick(int(nodes.size())));
            Value *c = container(n);
            // Nodes whose path no longer resolves after earlier operations are skipped; if every
            // operation is skipped the patch holds only the tree index.
            if (!c || c->isNil())
                continue;
            auto newControl = [&] {
                ValueMap m{{"_c", "Text"}, {"_i", nextId++}, {"p0", g.scalar()}};
                if (g.chance(30))
                    m.insert("controls", ValueList{ValueMap{{"_c", "Text"}, {"_i", nextId++}}});
                return m;
            };
            if (c->isList()) {
                ValueList &list = c->listRef();
                const int kind = g.pick(4);
                // An empty list always takes an add, since remove, replace and move need an
                // existing element; the add index may equal the size, which appends.
                if (kind == 0 || list.isEmpty()) { // add
                    const int i = g.pick(int(list.size()) + 1);
                    const ValueMap m = newControl();
                    list.insert(i, m);
                    step.patch.append(Value(ValueList{1, n, i, m}));
                } else if (kind == 1) { // remove
                    const int i = g.pick(int(list.size()));
                    list.removeAt(i);
                    step.patch.append(Value(ValueList{2, n, i}));
                } else if (kind == 2) { // replace an element
                    const int i = g.pick(int(list.size()));
                    const ValueMap m = newControl();
                    list[i] = m;
                    step.patch.append(Value(ValueList{0, n, i, m}));
                } else { // move, within the list or to the other list
                    // Only nodes 1 and 4 hold lists, so a move from one picks the other as
                    // destination.
                    const qint64 other = n == 1 ? 4 : 1;
                    Value *o = container(other);
                    const int i = g.pick(int(list.size()));
                    // Node 4 is the "controls" of the element at node 3's index in node 1; moving
                    // that element into node 4 would put a control inside itself.
                    const bool intoOwnChild = n == 1 && nodes.contains(3) && nodes.value(3).at(1).toInt() == i;
                    if (o && o->isList() && o != c && !intoOwnChild && g.chance(50)) {
                        Value moved = list.takeAt(i);
                        ValueList &to = o->listRef();
                        const int j = g.pick(int(to.size()) + 1);
                        to.insert(j, moved);
                        // Operation code 3 carries source node and index, then destination node
                        // and index; j is drawn from the destination list after the removal.
                        step.patch.append(Value(ValueList{3, n, i, other, j}));
                    } else {
                        Value moved = list.takeAt(i);
                        const int j = g.pick(int(list.size()) + 1);
                        list.insert(j, moved);
                        step.patch.append(Value(ValueList{3, n, i, n, j}));
                    }
                }
            } else if (c->isMap()) {
                ValueMap &map = c->mapRef();
                // Style keys k0 to k2 and property keys p0 to p3 match the key ranges the
                // generator uses, so removals often hit an existing key.
                const QString key = n == 2 ? QStringLiteral("k%1").arg(g.pick(3)) : QStringLiteral("p%1").arg(g.pick(4));
                const int kind = g.pick(3);
                // Removal is emitted only for an existing key; otherwise the key is set, with code
                // 1 or 0 chosen at random, so both codes must insert into a map.
                if (kind == 0 && map.contains(key)) {
                    map.remove(key);
                    step.patch.append(Value(ValueList{2, n, key}));
                } else {
                    // Nested maps go only into properties, never into style entries.
                    const Value v = g.chance(15) && n != 2 ? Value(ValueMap{{"deep", g.scalar()}}) : g.scalar();
                    map.insert(key, v);
                    step.patch.append(Value(ValueList{kind == 1 ? 1 : 0, n, key, v}));
                }
            }
        }
        return step;
    }

    static Value k3Key(const QHash<qint64, ValueList> &nodes) { return nodes.value(3).at(1); }

    void runSeed(quint32 seed)
    {
        Generator g(seed);
        // Ids for patch-added controls start far above the generator's 100..139, so they never
        // collide with existing ids.
        qint64 nextId = 100000;
        Value model = g.control(3);
        ControlHost host;
        const ControlPtr root = Control::fromMap(model.map(), &host);

        for (int i = 0; i < 40; ++i) {
            const Step step = makePatch(g, model, nextId);
            // A patch with no operations is not applied, though makePatch has already drawn from
            // the generator and changed the model not at all.
            if (step.patch.size() < 2)
                continue;
            const ControlPtr target = host.controls().get(step.target);
            QVERIFY2(target, qPrintable(QStringLiteral("seed %1 step %2: target %3 not indexed").arg(seed).arg(i).arg(step.target)));
            try {
                // Only controls reachable from the root are in the index, so a target found here
                // is live; any exception here fails the seed.
                target->applyPatch(step.patch, &host);
            } catch (const std::exception &e) {
                QFAIL(qPrintable(QStringLiteral("seed %1 step %2: %3 for %4")
                                     .arg(seed).arg(i).arg(QString::fromUtf8(e.what()), Value(step.patch).toText())));
            }
        }

        // A separate host keeps the rebuilt tree's ids out of the live index being checked.
        ControlHost fresh;
        const ControlPtr rebuilt = Control::fromMap(model.map(), &fresh);
        QVERIFY2(*root == *rebuilt,
                 qPrintable(QStringLiteral("seed %1: patched tree %2 differs from rebuilt %3")
                                .arg(seed).arg(Value(root).toText(), Value(rebuilt).toText())));
        QString problem;
        const int count = checkLinks(root, nullptr, host, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("seed %1:%2").arg(seed).arg(problem)));
        // Equal counts together with the per-control checks mean the index holds no entries for
        // removed controls.
        QVERIFY2(host.controls().size() == count,
                 qPrintable(QStringLiteral("seed %1: index holds %2 entries for %3 live controls")
                                .arg(seed).arg(host.controls().size()).arg(count)));
    }

private slots:
    // Arbitrary operations either apply or fail with a clear error; the tree stays sound.
    void garbagePatches()
    {
        // Each seed gets a new tree and host, so failures are independent of earlier seeds.
        for (quint32 seed = 1; seed <= 200; ++seed) {
            Generator g(seed);
            Value model = g.control(3);
            ControlHost host;
            const ControlPtr root = Control::fromMap(model.map(), &host);
            auto key = [&]() -> Value {
                switch (g.pick(3)) {
                case 0: return Value(g.pick(6) - 1);
                case 1: return Value(QStringLiteral("p%1").arg(g.pick(3)));
                default: return Value("controls");
                }
            };
            for (int i = 0; i < 50; ++i) {
                // Fixed index naming node 0 the root, 1 its "controls", 2 and 4 elements 0 and 1
                // of that list, 3 element 0's "controls", and 5 the root's style; it may not match
                // the tree's real shape.
                const Value index = ValueList{0, ValueMap{{"controls", ValueList{1, ValueMap{{0, ValueList{2, ValueMap{{"controls", ValueList{3}}}}},
                                                                                                {1, ValueList{4}}}}},
                                                          {"style", ValueList{5}}}};
                // Mostly well-formed shapes with arbitrary nodes and keys, sometimes cut short.
                const int code = g.pick(6) - 1;
                // Node 6 is never defined in the index, and key() can give -1 or an index past the
                // list end.
                ValueList op{code, g.pick(7), key()};
                if (code == 3) {
                    op.append(g.pick(7));
                    op.append(key());
                } else {
                    op.append(g.chance(30) ? Value(ValueMap{{"_c", "Text"}, {"_i", 900000 + i}}) : g.scalar());
                }
                // Truncates the operation to between zero and size minus one elements.
                if (g.chance(10))
                    op.resize(g.pick(int(op.size())));
                try {
                    // Only VornError is tolerated; any other exception ends the test as a failure.
                    root->applyPatch(ValueList{index, op}, &host);
                } catch (const VornError &) {
                }
            }
            QString problem;
            const int count = checkLinks(root, nullptr, host, problem);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("seed %1:%2").arg(seed).arg(problem)));
            QVERIFY2(host.controls().size() == count, qPrintable(QStringLiteral("seed %1: stale index entries").arg(seed)));
            QVERIFY(!Value(root).toText().isEmpty()); // finite: no value holds itself
        }
    }

    void randomStreams()
    {
        const QByteArray fixed = qgetenv("VORN_PATCH_SEED");
        if (!fixed.isEmpty()) {
            runSeed(fixed.toUInt());
            return;
        }
        for (quint32 seed = 1; seed <= 300; ++seed) {
            runSeed(seed);
            // QVERIFY2 and QFAIL return only from runSeed, so the loop stops here to report just
            // the first failing seed.
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TestPatchRandom)
#include "test_patch_random.moc"
