#pragma once

// The name assistive tools read for a control that has no label of its own (a list item, a
// segment, a picker row): its "semantics_label" when set, else the texts it shows, in order.

#include <QString>

class Control;

namespace accessibility {

QString spokenText(const Control &control);

} // namespace accessibility
