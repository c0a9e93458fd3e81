// Key bytes to characters: UTF-8 where the bytes make it, Latin-1 otherwise.
#include "kolv/src/xplane_ui/key_bytes.h"

#include "kolv/src/util/utf8.h"

namespace kolv {

std::u32string KeyBytes::push(unsigned char byte) {
    pending_.push_back(static_cast<char>(byte));
    std::u32string out;
    while (!pending_.empty() && !utf8_incomplete(pending_)) {
        const std::size_t length = utf8_sequence_length(pending_);
        if (length > 0) {
            out.push_back(utf8_decode_next(pending_).code_point);
            pending_.erase(0, length);
        } else {
            // No sequence starts here: this byte is Latin-1, and the rest may still start one.
            out.push_back(static_cast<unsigned char>(pending_.front()));
            pending_.erase(0, 1);
        }
    }
    return out;
}

std::u32string KeyBytes::flush() {
    std::u32string out;
    for (char byte : pending_)
        out.push_back(static_cast<unsigned char>(byte));
    pending_.clear();
    return out;
}

} // namespace kolv
