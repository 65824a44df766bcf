#pragma once

// Where the announcement events go: Qt's accessibility layer (which hands them to the screen
// reader while one is active); tests replace it to see the events.

#include <functional>

class QAccessibleEvent;

using AnnouncementSink = std::function<void(QAccessibleEvent &event)>;
// Null restores Qt's accessibility layer.
void setAnnouncementSink(AnnouncementSink sink);
