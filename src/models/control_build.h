#pragma once

// Building values into a tree in place of others; shared by merges and patches.

#include "control.h"

// Control::transformIfControl for a value that takes the place of *slot (null: a new place):
// what the slot held is out of the tree while the new value is built, so its ids are free for
// the newcomer (as when the backend sends the same page again), and it is put back when
// building fails. The caller stores the result.
Value transformReplacing(Value *slot, const Value &value, const ControlPtr &parent, ControlHost *host);
