// The SDK's array contract for dataref storage, shared by the host's own and shared datarefs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace xphost {

// The array contract of the SDK: a null buffer asks for the length.
template <class T> int read_array(const std::vector<T>& values, T* out, int offset, int max) {
    const int size = static_cast<int>(values.size());
    if (!out)
        return size;
    if (offset < 0 || max <= 0 || offset >= size)
        return 0;
    const int n = std::min(max, size - offset);
    std::copy_n(values.begin() + offset, n, out);
    return n;
}

// Writes from a plug-in stay inside the array; the simulator itself may grow it.
template <class T>
void write_array(std::vector<T>& values, const T* in, int offset, int count, bool grow) {
    if (!in || offset < 0 || count <= 0)
        return;
    const size_t end = static_cast<size_t>(offset) + static_cast<size_t>(count);
    if (grow && end > values.size())
        values.resize(end);
    if (static_cast<size_t>(offset) >= values.size())
        return;
    const size_t n = std::min(end, values.size()) - static_cast<size_t>(offset);
    std::copy_n(in, n, values.begin() + offset);
}

// A write that may grow the array up to `max_size` elements (never, for 0) and drops the rest.
template <class T>
void write_array_within(std::vector<T>& values, const T* in, int offset, int count,
                        size_t max_size) {
    if (in && offset >= 0 && count > 0) {
        const size_t end =
            std::min(static_cast<size_t>(offset) + static_cast<size_t>(count), max_size);
        if (end > values.size())
            values.resize(end);
    }
    write_array(values, in, offset, count, false);
}

} // namespace xphost
