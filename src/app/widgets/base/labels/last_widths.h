#pragma once

// What a text measured at each of the last few widths a layout asked for.
// Layouts ask a wrapped text for its size at the same few widths again and
// again; the owner drops what it kept when the text or its font changes.

#include <QList>

#include <utility>

namespace nuvela {

template <typename T, qsizetype Kept = 4>
class LastWidths {
public:
    // What was kept for `width`, or nothing.
    const T *find(int width) const
    {
        for (const auto &[at, value] : m_kept) {
            if (at == width)
                return &value;
        }
        return nullptr;
    }
    // Keeps `value` for `width`, in place of the oldest when full.
    const T &keep(int width, T value)
    {
        if (m_kept.size() == Kept)
            m_kept.removeFirst();
        m_kept.append({width, std::move(value)});
        return m_kept.constLast().second;
    }
    void clear() { m_kept.clear(); }

private:
    QList<std::pair<int, T>> m_kept;
};

} // namespace nuvela
