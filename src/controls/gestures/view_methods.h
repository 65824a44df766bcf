#pragma once

// The backend's method calls on a view's control, answered by a handler for as long as the view
// lives (registered when made, removed when the view goes).

#include "models/control.h"

class ViewMethods {
public:
    ViewMethods(const ControlPtr &control, MethodHandler handler)
        : m_owner(control), m_id(control->addInvokeMethodListener(std::move(handler)))
    {
    }
    ~ViewMethods()
    {
        if (auto owner = m_owner.lock())
            owner->removeInvokeMethodListener(m_id);
    }
    ViewMethods(const ViewMethods &) = delete;
    ViewMethods &operator=(const ViewMethods &) = delete;

private:
    std::weak_ptr<Control> m_owner;
    int m_id;
};
