#pragma once

// The raw property read that every reader of this folder goes through (component wrappers
// unwrapped by the control).

#include "models/control.h"

inline Value controlValue(const Control &control, QByteArrayView name)
{
    return control.get(name);
}
