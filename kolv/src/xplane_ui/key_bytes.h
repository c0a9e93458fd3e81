// Key bytes to characters. The host promises only ASCII or a null character in a key call, yet
// a byte above 127 does come: as a Latin-1 character of its own, or as one byte of a character's
// UTF-8 sent key by key. One rule reads both: consecutive key bytes that make a well-formed
// UTF-8 sequence are that character, and every other byte is its Latin-1 character. Only a
// Latin-1 accented capital or symbol typed right before a Latin-1 punctuation byte that
// continues it (say "Ã" then "©") is read as one character; read byte by byte, every UTF-8
// character beyond ASCII would be garbled.
#pragma once

#include <string>

namespace kolv {

class KeyBytes {
public:
    // The characters a pressed byte above 127 completes, in order; none while the bytes so far
    // may still become a sequence.
    std::u32string push(unsigned char byte);
    // The bytes held back, each as its Latin-1 character: before any other key, and once a
    // frame, so a lone Latin-1 byte is not kept waiting for the next key.
    std::u32string flush();
    bool empty() const { return pending_.empty(); }

private:
    std::string pending_;
};

} // namespace kolv
