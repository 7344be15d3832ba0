#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace eko {

/// Finds an element of a list by its name, for lists of thousands: the names stay in the list, and the index keeps only
/// each element's place and the hash of its name, all in one block, so that it costs no allocation per element. The
/// list is asked for the name at a place (`nameOf(place)`) when two hashes agree. Of two elements with one name, the
/// first added stands.
class NameIndex {
public:
    /// Room for `count` elements before the index grows.
    explicit NameIndex(size_t count = 0) { reserve(count); }

    /// Adds the element at `place` under its name, unless an element of that name is in already: then that one's
    /// place is given, and nothing is added.
    template <typename NameOf>
    std::optional<uint32_t> add(uint32_t place, std::string_view name, NameOf nameOf) {
        if (2 * (m_count + 1) > m_slots.size())
            reserve(m_count + 1);
        const uint32_t hash = hashOf(name);
        for (size_t slot = hash & mask();; slot = (slot + 1) & mask()) {
            Slot& at = m_slots[slot];
            if (at.place == kEmpty) {
                at = {hash, place};
                ++m_count;
                return std::nullopt;
            }
            if (at.hash == hash && nameOf(at.place) == name)
                return at.place;
        }
    }

    template <typename NameOf>
    std::optional<uint32_t> find(std::string_view name, NameOf nameOf) const {
        if (m_count == 0)
            return std::nullopt;
        const uint32_t hash = hashOf(name);
        for (size_t slot = hash & mask();; slot = (slot + 1) & mask()) {
            const Slot& at = m_slots[slot];
            if (at.place == kEmpty)
                return std::nullopt;
            if (at.hash == hash && nameOf(at.place) == name)
                return at.place;
        }
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    struct Slot {
        uint32_t hash = 0;
        uint32_t place = kEmpty;
    };

    static uint32_t hashOf(std::string_view name) { return static_cast<uint32_t>(std::hash<std::string_view>()(name)); }

    size_t mask() const { return m_slots.size() - 1; }

    /// At least twice as many slots as elements, a power of two, so that a search ends soon at an empty one.
    void reserve(size_t count) {
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        if (size <= m_slots.size())
            return;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.place == kEmpty)
                continue;
            size_t at = slot.hash & mask();
            while (m_slots[at].place != kEmpty)
                at = (at + 1) & mask();
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

} // namespace eko
