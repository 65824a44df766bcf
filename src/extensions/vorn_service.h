#pragma once

// A non-visual control's implementation (window, clipboard, sensors...). Its life: init() once
// when bound, update() after every change notification of its control, dispose() once when
// unbound. By convention init() registers the method handler and dispose() removes it.

#include "models/control.h"

class VornService {
public:
    explicit VornService(ControlPtr control) : m_control(std::move(control)) {}
    virtual ~VornService() = default;
    VornService(const VornService &) = delete;
    VornService &operator=(const VornService &) = delete;

    const ControlPtr &control() const { return m_control; }

    virtual void init() {}
    virtual void update() {}
    virtual void dispose() {}

private:
    ControlPtr m_control;
};
