#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

// The heights a wrapped text measured at the widths asked, for the text and font as they
// are (the owner clears it when they change). Such a height never grows with the width:
// a wider line holds at least what a narrower one does. So a width between two measured
// widths of the same height has that height too; and once a second width is asked, the
// text is also measured on an unbounded line, whose height every width from the
// narrowest that gave it shares. The layouts around a label ask several widths after each
// new text; with this, many of them are answered without laying the text out, and a
// label asked at one width only is measured once.
class WrappedHeightCache {
public:
    // Wider than any screen: the text on lines it never has to break.
    static constexpr int kUnbounded = 1 << 24;

    // The height at `width`, measuring with `measure(width)` what the known heights do
    // not settle.
    template <typename Measure>
    int at(int width, Measure&& measure)
    {
        for (std::size_t index = 0; index < m_count; ++index) {
            if (m_entries[index].width == width)
                return m_entries[index].height;
        }
        if (!m_unbounded && (m_count > 0 || width >= kUnbounded))
            m_unbounded = measure(kUnbounded);
        if (width >= kUnbounded)
            return *m_unbounded;
        if (m_unbounded) {
            if (const std::optional<int> known = settled(width))
                return *known;
        }
        const int height = measure(width);
        m_entries[m_next] = {width, height};
        m_next = (m_next + 1) % m_entries.size();
        m_count = std::min(m_count + 1, m_entries.size());
        return height;
    }

    void clear()
    {
        m_unbounded.reset();
        m_count = 0;
        m_next = 0;
    }

private:
    struct Entry {
        int width = 0;
        int height = 0;
    };

    // The height the nearest measured widths either side of `width` both gave, if they
    // gave one.
    std::optional<int> settled(int width) const
    {
        std::optional<Entry> below;
        std::optional<Entry> above = Entry{kUnbounded, *m_unbounded};
        for (std::size_t index = 0; index < m_count; ++index) {
            const Entry& known = m_entries[index];
            if (known.width < width && (!below || known.width > below->width))
                below = known;
            if (known.width > width && known.width < above->width)
                above = known;
        }
        if (!below || below->height != above->height)
            return std::nullopt;
        return below->height;
    }

    std::optional<int> m_unbounded;
    std::array<Entry, 16> m_entries{};
    std::size_t m_count = 0;
    std::size_t m_next = 0;
};
