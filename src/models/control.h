#pragma once

// A node of the control tree: id, type name and an ordered property map whose values may be
// controls themselves. Owned by whatever holds it (its parent's property map, a view);
// the parent link and the session's id index are weak.

#include "value.h"

#include <memory>

class Control : public std::enable_shared_from_this<Control> {
public:
    Control(qint64 id, QString type) : m_id(id), m_type(std::move(type)) {}

    qint64 id() const { return m_id; }
    const QString &type() const { return m_type; }
    const ValueMap &properties() const { return m_properties; }
    ValueMap &properties() { return m_properties; }

    // The property map without nil values, child controls as their own maps.
    ValueMap toMap() const;

    bool operator==(const Control &other) const;
    size_t hash(size_t seed = 0) const;

private:
    qint64 m_id;
    QString m_type;
    ValueMap m_properties;
};
