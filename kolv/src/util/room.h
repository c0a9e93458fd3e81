// Growing vectors by batches without leaving a doubling's spare capacity behind.
#pragma once

#include <algorithm>
#include <cstddef>

namespace kolv {

// Makes room for `needed` elements. A large batch gets exactly that; a small one an eighth of the
// present size more, so that growing a few at a time moves the elements only now and then.
template <class V> void make_room(V& v, std::size_t needed) {
    if (needed > v.capacity())
        v.reserve(std::max(needed, v.size() + v.size() / 8));
}

} // namespace kolv
