#pragma once

#include <memory>

namespace pelio {

// A base for delegate interfaces, so that they can be held weakly whether or not their implementer is a QObject.
class WeakTarget {
public:
    WeakTarget() = default;
    WeakTarget(const WeakTarget&) = delete;
    WeakTarget& operator=(const WeakTarget&) = delete;
    virtual ~WeakTarget() = default;

private:
    template <class>
    friend class WeakRef;

    std::shared_ptr<char> m_life = std::make_shared<char>();
};

// A pointer that becomes null when its target is destroyed.
template <class Target>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(Target* target) : m_target(target) {
        if (target)
            m_life = static_cast<const WeakTarget*>(target)->m_life;
    }

    Target* get() const { return m_life.expired() ? nullptr : m_target; }

private:
    Target* m_target = nullptr;
    std::weak_ptr<char> m_life;
};

} // namespace pelio
