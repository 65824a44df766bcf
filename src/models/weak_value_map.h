#pragma once

// The session's index from control ids to live controls. It never keeps a control alive: an
// entry leaves when its control is destroyed (the control's destructor tells the index, with
// the token of the entry it was stored under, so a replaced entry is not touched).

#include "control.h"

#include <QHash>

class WeakValueMap {
public:
    // Stores the control under id, replacing (and detaching) any previous entry.
    void set(qint64 id, const ControlPtr &control);
    // The live control, or null.
    ControlPtr get(qint64 id) const;
    bool contains(qint64 id) const { return bool(get(id)); }
    // Removes the entry and detaches it from its control.
    void remove(qint64 id);
    qsizetype size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    // Called by a control's destructor.
    void finalize(qint64 id, quint32 token);

private:
    // A plain pointer is safe: a control removes its entry in its destructor, and a control whose
    // entry was replaced or removed has its token cleared first.
    struct Entry {
        Control *control = nullptr;
        quint32 token = 0;
    };
    QHash<qint64, Entry> m_entries;
    quint32 m_nextToken = 0;
};
