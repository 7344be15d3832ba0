#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace eko {

/// Values by key within a total cost: inserting past it drops the least recently used first, and the newest stays even
/// when it alone costs more. Not safe to share between threads without a lock.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache {
public:
    explicit LruCache(size_t maxCost) : m_maxCost(maxCost) {}

    /// Counts as a use.
    std::optional<Value> find(const Key& key) {
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return std::nullopt;
        m_order.splice(m_order.begin(), m_order, found->second);
        return found->second->value;
    }

    void insert(const Key& key, Value value, size_t cost) {
        if (const auto found = m_index.find(key); found != m_index.end()) {
            m_cost -= found->second->cost;
            m_order.erase(found->second);
            m_index.erase(found);
        }
        m_order.push_front({key, std::move(value), cost});
        m_index.emplace(key, m_order.begin());
        m_cost += cost;
        while (m_cost > m_maxCost && m_order.size() > 1) {
            m_cost -= m_order.back().cost;
            m_index.erase(m_order.back().key);
            m_order.pop_back();
        }
    }

    void clear() {
        m_order.clear();
        m_index.clear();
        m_cost = 0;
    }

    size_t cost() const { return m_cost; }
    size_t size() const { return m_order.size(); }

private:
    struct Entry {
        Key key;
        Value value;
        size_t cost;
    };

    const size_t m_maxCost;
    size_t m_cost = 0;
    std::list<Entry> m_order; // the most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> m_index;
};

} // namespace eko
