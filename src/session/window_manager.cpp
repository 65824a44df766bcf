/*
 * Converts a window snapshot into the map the backend receives, leaving out the capability and
 * close flags.
 */
#include "session/window_manager.h"

ValueMap WindowState::toMap() const
{
    return ValueMap{
        {"maximized", maximized}, {"minimized", minimized}, {"full_screen", fullScreen},
        {"always_on_top", alwaysOnTop}, {"focused", focused}, {"visible", visible},
        {"width", width}, {"height", height}, {"top", top}, {"left", left}, {"opacity", opacity},
    };
}
