#pragma once

// The listeners of an observable object, each under an id for removal. Listeners may add or
// remove listeners while being notified: one removed meanwhile is not called (its owner may be
// gone), one added meanwhile waits for the next round. A round does not touch the list's owner
// between calls, so a listener may even destroy it; the rest of that round is then skipped.

#include <QList>

#include <functional>
#include <memory>

class ListenerList {
public:
    ListenerList() = default;
    ListenerList(const ListenerList &) = delete;
    ListenerList &operator=(const ListenerList &) = delete;
    ~ListenerList() { clear(); }

    int add(std::function<void()> listener)
    {
        m_entries.append(std::make_shared<Entry>(Entry{m_nextId, std::move(listener)}));
        return m_nextId++;
    }

    void remove(int id)
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (m_entries[i]->id == id) {
                m_entries[i]->removed = true;
                m_entries.remove(i);
                return;
            }
    }

    void clear()
    {
        for (const auto &entry : std::as_const(m_entries))
            entry->removed = true;
        m_entries.clear();
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    void notify() const
    {
        const auto round = m_entries;
        for (const auto &entry : round)
            if (!entry->removed)
                entry->fn();
    }

private:
    struct Entry {
        int id;
        std::function<void()> fn;
        bool removed = false;
    };
    QList<std::shared_ptr<Entry>> m_entries;
    int m_nextId = 1;
};
