#pragma once

#include <array>
#include <cstddef>
#include <limits>

// What a text measured at a width, kept for the last few widths asked. The layouts around
// a wrapped text ask about a dozen widths over and over (each level tries its own split
// of the space), and each measure lays the whole text out; the oldest answer makes room
// once the cache is full. The owner clears it whenever the text or its font changes.
template <typename Value>
class WidthMeasureCache {
public:
    // The value measured at `width`, measuring it with `measure(width)` the first time.
    template <typename Measure>
    const Value& at(int width, Measure&& measure)
    {
        for (const Entry& known : m_entries) {
            if (known.width == width)
                return known.value;
        }
        Entry& slot = m_entries[m_next];
        slot.value = measure(width);
        slot.width = width;
        m_next = (m_next + 1) % m_entries.size();
        return slot.value;
    }

    void clear()
    {
        m_entries.fill({});
        m_next = 0;
    }

private:
    struct Entry {
        int width = std::numeric_limits<int>::min(); // none yet
        Value value{};
    };
    std::array<Entry, 16> m_entries{};
    std::size_t m_next = 0;
};
