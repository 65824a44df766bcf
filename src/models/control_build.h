#pragma once

// Building values into a tree in place of others; shared by merges and patches. And building
// big trees in steps.

#include "control.h"

// Control::transformIfControl for a value that takes the place of *slot (null: a new place):
// what the slot held is out of the tree while the new value is built, so its ids are free for
// the newcomer (as when the backend sends the same page again), and it is put back when
// building fails. The caller stores the result.
Value transformReplacing(Value *slot, const Value &value, const ControlPtr &parent, ControlHost *host);

// Big trees in steps. While an IncrementalBuild is alive (the session keeps one while it applies
// a message), building stops after about `controls` new controls: the rest of every list of
// controls being built waits, as received, and is built in later turns of the event loop, about
// ten milliseconds at a time, each step notifying the controls whose lists grew. So the first
// screenful shows and the window keeps answering (input, paints) while a big page is built. A
// list that builds views only for what is in view (ListView, GridView, ReorderableListView
// unless "build_controls_on_demand" is false) builds no more than its first screenful or so now,
// whatever the budget left: the rest of the page comes first.
// Meanwhile readers see the built part (a list holds only its built controls), and looking up
// an id that is not built yet builds everything first. A waiting control that turns out bad (no
// "_c", an id already taken) is dropped from its list with a diagnostic.
class IncrementalBuild {
public:
    explicit IncrementalBuild(qsizetype controls = 1000);
    ~IncrementalBuild();
    IncrementalBuild(const IncrementalBuild &) = delete;
    IncrementalBuild &operator=(const IncrementalBuild &) = delete;

private:
    qsizetype m_saved;
};

// Builds everything still waiting, now (the session calls it before it applies a message, so
// patches and method calls always meet the whole tree), and notifies as the steps would.
void finishDeferredBuilds();
// Lists still waiting to be built on this thread.
qsizetype deferredBuildCount();
