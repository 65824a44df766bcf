"""The diff engine, checked against a small applier that follows the client's patch rules."""

import os
import random

import pytest

import vorn
from vorn import codec
from vorn.tree import Tree


# --- an independent applier: the client's patch rules over plain maps ------------------------

def find(node, cid):
    if isinstance(node, dict):
        if node.get("_i") == cid and "_c" in node:
            return node
        values = node.values()
    elif isinstance(node, list):
        values = node
    else:
        return None
    for value in values:
        found = find(value, cid)
        if found is not None:
            return found
    return None


def apply_patch(root, cid, patch):
    control = find(root, cid)
    if control is None:
        return  # the client ignores patches for ids it does not have
    assert len(patch) >= 2
    paths = {}

    def index(node, path):
        paths[node[0]] = path
        if len(node) > 1 and isinstance(node[1], dict):
            for key, child in node[1].items():
                index(child, path + [key])

    index(patch[0], [])

    def target(n):
        obj = control
        for key in paths[n]:
            obj = obj[key] if isinstance(obj, dict) else obj[int(key)]
        return obj

    for op in patch[1:]:
        code = op[0]
        if code == 0:
            container = target(op[1])
            container[op[2]] = op[3]
        elif code == 1:
            container = target(op[1])
            if isinstance(container, list):
                container.insert(op[2], op[3])
            else:
                container[op[2]] = op[3]
        elif code == 2:
            container = target(op[1])
            if isinstance(container, list):
                del container[op[2]]
            else:
                del container[op[2]]
        elif code == 3:
            source, dest = target(op[1]), target(op[3])
            if isinstance(source, list):
                dest.insert(op[4], source.pop(op[2]))
            else:
                dest[op[4]] = source.pop(op[2])
        else:
            raise AssertionError(f"unknown operation {op}")


class Client:
    """The client's copy of one page, built from the registration answer and patched."""

    def __init__(self, tree: Tree):
        self.tree = tree
        self.page = {"_c": "Page", "_i": 1}
        self.page.update(codec.unpackb(codec.packb(tree.initial())))

    def sync(self):
        patches = self.tree.diff()
        for cid, patch in patches:
            apply_patch(self.page, cid, codec.unpackb(codec.packb(patch)))
        return patches

    def expected(self):
        return codec.unpackb(codec.packb(self.tree.wire(self.tree.root)))


def canonical(node):
    """Maps are looked up by key, so their order does not count; the order of lists does."""
    if isinstance(node, dict):
        items = sorted(node.items(), key=lambda kv: str(kv[0]))
        return {k: canonical(v) for k, v in items}
    if isinstance(node, list):
        return [canonical(v) for v in node]
    return node


# --- random edits ---------------------------------------------------------------------------

def all_controls(control, out=None):
    """The control and every control inside it, also those held in maps."""
    out = [] if out is None else out
    out.append(control)

    def visit(value):
        if isinstance(value, vorn.Control):
            all_controls(value, out)
        elif isinstance(value, (list, dict)):
            for item in value.values() if isinstance(value, dict) else value:
                visit(item)

    for value in control.props.values():
        visit(value)
    return out


def new_control(rng, depth=0):
    kind = rng.choice(["Text", "Column", "Container"] if depth < 3 else ["Text"])
    if kind == "Text":
        return vorn.Text(str(rng.randint(0, 9)), size=rng.choice([10, 12.5, None]))
    if kind == "Column":
        return vorn.Column([new_control(rng, depth + 1) for _ in range(rng.randint(0, 3))])
    return vorn.Container(new_control(rng, depth + 1) if rng.random() < 0.7 else None, padding=rng.randint(0, 4))


def random_edit(rng, page):
    controls = all_controls(page)
    lists = [(c, k) for c in controls for k, v in c.props.items()
             if isinstance(v, list) and all(isinstance(x, vorn.Control) for x in v) and c is not page
             and k != "points"]
    choice = rng.randrange(12)
    if choice == 0:  # a scalar property, sometimes of another wire type
        c = rng.choice(controls[1:])
        c["value"] = rng.choice(["a", "b", 1, 1.0, True, None])
    elif choice == 1:  # a nested map, replaced or changed in place
        c = rng.choice(controls[1:])
        if isinstance(c["style"], dict) and rng.random() < 0.6:
            style = c["style"]
            key = rng.choice(["size", "color", "inner"])
            style[key] = rng.choice([None, 2, "blue", {"deep": rng.randint(0, 2)}, [1, 2], vorn.Text("in map")])
        else:
            c["style"] = rng.choice([None, {"size": 1}, {"size": 1, "color": "red", "inner": {"deep": 1}}])
    elif choice == 2 and lists:  # insert a new control
        c, k = rng.choice(lists)
        c.props[k].insert(rng.randint(0, len(c.props[k])), new_control(rng, 2))
    elif choice == 3 and lists:  # remove one
        c, k = rng.choice(lists)
        if c.props[k]:
            c.props[k].pop(rng.randrange(len(c.props[k])))
    elif choice == 4 and lists:  # move within a list
        c, k = rng.choice(lists)
        items = c.props[k]
        if items:
            items.insert(rng.randint(0, len(items) - 1), items.pop(rng.randrange(len(items))))
    elif choice == 5 and len(lists) > 1:  # move between lists (when that makes no cycle)
        (a, ka), (b, kb) = rng.sample(lists, 2)
        if a.props[ka]:
            item = a.props[ka][rng.randrange(len(a.props[ka]))]
            if b not in all_controls(item):
                a.props[ka].remove(item)
                b.props[kb].insert(rng.randint(0, len(b.props[kb])), item)
    elif choice == 6 and lists:  # shuffle
        c, k = rng.choice(lists)
        rng.shuffle(c.props[k])
    elif choice == 7:  # a handler on or off
        c = rng.choice(controls[1:])
        c.on_click = rng.choice([None, lambda e: None])
    elif choice == 8:  # replace a single child
        boxes = [c for c in controls if c.type_name == "Container"]
        if boxes:
            rng.choice(boxes).content = rng.choice([None, new_control(rng, 2)])
    elif choice == 9 and lists:  # take one off the page, change it there, put it back later
        limbo = page.data.setdefault("limbo", [])
        c, k = rng.choice(lists)
        if c.props[k] and (not limbo or rng.random() < 0.5):
            item = c.props[k].pop(rng.randrange(len(c.props[k])))
            item["value"] = f"limbo {rng.randint(0, 9)}"
            limbo.append(item)
        elif limbo and c not in all_controls(limbo[0]):
            c.props[k].insert(rng.randint(0, len(c.props[k])), limbo.pop(0))
    elif choice == 11 and lists:  # a column in a list is replaced by a row holding its children
        c, k = rng.choice(lists)
        columns = [i for i, x in enumerate(c.props[k]) if x.type_name == "Column"]
        if columns:
            i = rng.choice(columns)
            c.props[k][i] = vorn.Row(list(c.props[k][i].controls))  # they stay in the old column
    elif choice == 10:  # lists inside a list property, changed in place
        c = rng.choice(controls[1:])
        if c["points"] and rng.random() < 0.7:
            rng.choice(c["points"]).append(rng.randint(0, 9))
        else:
            c["points"] = [[rng.randint(0, 9)] for _ in range(rng.randint(0, 2))]


SEEDS = [int(os.environ["VORN_DIFF_SEED"])] if "VORN_DIFF_SEED" in os.environ else list(range(40))


@pytest.mark.parametrize("seed", SEEDS)
def test_random_edits_reach_the_client(seed):
    rng = random.Random(seed)
    page = vorn.Page(data={})
    page.controls.extend(new_control(rng) for _ in range(4))
    client = Client(Tree(page))
    for step in range(30):
        for _ in range(rng.randint(1, 4)):
            random_edit(rng, page)
        client.sync()
        assert codec.packb(canonical(client.page)) == codec.packb(canonical(client.expected())), \
            f"seed {seed} step {step} (rerun with VORN_DIFF_SEED={seed})"
        assert client.sync() == [], f"seed {seed}: a second diff without edits is not empty"
        # events find exactly the controls on the page
        assert client.tree.controls == {client.tree.known_id(c): c for c in all_controls(page)}, f"seed {seed}"


# --- the shape of patches -------------------------------------------------------------------

def make(*controls):
    page = vorn.Page()
    page.controls.extend(controls)
    client = Client(Tree(page))
    return page, client


def test_one_changed_property_is_one_small_patch():
    text = vorn.Text("a")
    page, client = make(vorn.Column([text, vorn.Text("b")]))
    text.value = "c"
    patches = client.sync()
    cid = client.tree.known_id(text)
    assert patches == [(cid, [[0], [0, 0, "value", "c"]])]
    assert len(codec.packb([2, {"id": cid, "patch": patches[0][1]}])) < 30


@pytest.mark.parametrize("before, after", [(True, 1), (1, 1.0), (1.0, True), ("1", 1)])
def test_a_change_of_wire_type_is_sent(before, after):
    text = vorn.Text("x", flag=before)
    page, client = make(text)
    text.flag = after
    assert client.sync() == [(client.tree.known_id(text), [[0], [0, 0, "flag", after]])]


def test_removed_property_and_a_change_deep_in_a_map():
    theme = {"color_scheme": {"primary": "red", "secondary": "blue"}, "fonts": ["a"], "size": 1}
    text = vorn.Text("x", theme=theme)
    page, client = make(text)
    cid = client.tree.known_id(text)
    text.value = None
    theme["color_scheme"]["primary"] = "green"
    del theme["size"]
    assert client.sync() == [(cid, [[0, {"theme": [1, {"color_scheme": [2]}]}],
                                    [0, 2, "primary", "green"], [2, 1, "size"], [2, 0, "value"]])]


def test_list_edits_use_add_remove_and_move():
    a, b, c = vorn.Text("a"), vorn.Text("b"), vorn.Text("c")
    column = vorn.Column([a, b, c])
    page, client = make(column)
    column.controls = [c, a, vorn.Text("d")]
    [(cid, patch)] = client.sync()
    assert cid == client.tree.known_id(column)
    assert patch[0] == [0, {"controls": [1]}]
    assert [op[0] for op in patch[1:]] == [2, 3, 1]  # remove b, move c to the front, add d
    assert patch[3][3] == {"_c": "Text", "_i": client.tree.known_id(column.controls[2]), "value": "d"}


def test_new_subtree_travels_whole_and_is_not_patched_again():
    inner = vorn.Text("x")
    page, client = make()
    page.add(vorn.Container(inner))
    patches = client.sync()
    assert len(patches) == 1  # only the view's list; the container and its text ride along
    inner.value = "y"
    assert client.sync() == [(client.tree.known_id(inner), [[0], [0, 0, "value", "y"]])]


def test_control_in_two_places_is_refused():
    text = vorn.Text("x")
    page, client = make(text)
    page.controls.append(text)
    with pytest.raises(ValueError, match="twice"):
        client.sync()


def test_page_window_and_services():
    page = vorn.Page()
    clipboard = vorn.Control("Clipboard")
    page.services.append(clipboard)
    tree = Tree(page)
    patch = tree.initial()
    assert patch["window"]["_i"] == 2 and patch["window"]["_c"] == "Window"
    assert patch["views"][0]["_i"] == 3 and patch["views"][0]["route"] == "/"
    registry = patch["_services"]
    assert registry["_c"] == "ServiceRegistry" and registry["_services"][0]["_c"] == "Clipboard"
    page.services.remove(clipboard)
    assert tree.diff() == [(registry["_i"], [[0, {"_services": [1]}], [2, 1, 0]])]


def test_client_writes_are_not_echoed():
    field = vorn.TextField("", style={"size": 10, "color": "red"})
    page, client = make(field)
    cid = client.tree.known_id(field)
    client.tree.absorb(cid, {"value": "typed", "style": {"size": 12}})
    assert field.value == "typed" and field.style == {"size": 12, "color": "red"}
    assert client.sync() == []
    field.value = "changed by the app"
    assert client.sync() == [(cid, [[0], [0, 0, "value", "changed by the app"]])]


def test_window_map_from_the_client_merges_into_the_window_control():
    page = vorn.Page()
    tree = Tree(page)
    tree.initial()
    tree.absorb(1, {"width": 800.0, "window": {"maximized": False, "width": 800.0}})
    assert page.width == 800.0 and page.window.width == 800.0
    assert tree.diff() == []


def test_controls_of_a_removed_control_can_be_placed_again():
    a, b = vorn.Text("a"), vorn.Text("b")
    page, client = make(vorn.Column([a, b]))
    page.controls = [vorn.Row([b, a])]  # the column leaves; its texts move into the new row
    client.sync()
    assert codec.packb(canonical(client.page)) == codec.packb(canonical(client.expected()))
    assert set(client.tree.controls) == {client.tree.known_id(c) for c in all_controls(page)}
    b.value = "c"
    assert client.sync() == [(client.tree.known_id(b), [[0], [0, 0, "value", "c"]])]


def test_a_copied_control_is_a_new_control():
    import copy
    row = vorn.Row([vorn.Text("a")], data={"n": 1})
    page, client = make(row)
    twin, deep = copy.copy(row), copy.deepcopy(row)
    assert client.tree.known_id(twin) is None and client.tree.known_id(deep) is None
    deep.controls.append(vorn.Text("b"))  # its own list, still checked and tracked
    assert len(row.controls) == 1 and deep.data == {"n": 1} and deep.controls[0] is not row.controls[0]
    page.controls.append(deep)
    client.sync()
    assert codec.packb(canonical(client.page)) == codec.packb(canonical(client.expected()))
    deep.controls[1].value = "c"
    assert client.sync() == [(client.tree.known_id(deep.controls[1]), [[0], [0, 0, "value", "c"]])]
