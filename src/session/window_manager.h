#pragma once

// The desktop window as the session sees it. The rendering layer implements WindowManager on its
// real window; tests pass a fake.

#include "models/value.h"

#include <functional>
#include <optional>

// A snapshot of the desktop window. Sizes and positions in logical pixels.
struct WindowState {
    bool maximized = false;
    bool minimized = false;
    bool fullScreen = false;
    bool alwaysOnTop = false;
    bool focused = false;
    bool visible = false;
    bool minimizable = true;
    bool maximizable = true;
    bool resizable = true;
    bool preventClose = false;
    bool skipTaskBar = false;
    double width = 0;
    double height = 0;
    double top = 0;
    double left = 0;
    double opacity = 1;

    // The form the backend sees: "maximized", "minimized", "full_screen", "always_on_top",
    // "focused", "visible", "width", "height", "top", "left", "opacity" (in that order).
    ValueMap toMap() const;
    bool operator==(const WindowState &) const = default;
};

class WindowManager {
public:
    virtual ~WindowManager() = default;
    // Reads the window's state; done gets the snapshot, or nullopt and the failure text.
    // May answer at once or later, always on the UI thread.
    using StateCallback = std::function<void(std::optional<WindowState> state, QString error)>;
    virtual void getWindowState(StateCallback done) = 0;
};
