// Key bytes above 127 read as UTF-8 where consecutive bytes make a character, else as Latin-1.
#include "kolv/src/xplane_ui/key_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kolv::KeyBytes;

struct BytesCase {
    const char* what;
    std::vector<unsigned char> bytes;
    // What the pushes gave, then what a flush gave.
    std::u32string typed;
    std::u32string flushed;
};

TEST(KeyBytes, Utf8SequencesAreOneCharacterAndEveryOtherByteIsLatin1) {
    const BytesCase cases[] = {
        // A host that sends each byte of a character's UTF-8 as a key.
        {"UTF-8 e acute", {0xC3, 0xA9}, U"\u00E9", U""},
        {"UTF-8 euro sign", {0xE2, 0x82, 0xAC}, U"\u20AC", U""},
        {"UTF-8 beyond the basic plane", {0xF0, 0x9F, 0x98, 0x80}, U"\U0001F600", U""},
        {"two UTF-8 characters", {0xC3, 0xB1, 0xC3, 0xBC}, U"\u00F1\u00FC", U""},
        // A host that sends a character's Latin-1 byte.
        {"Latin-1 e acute waits, as it could begin a sequence", {0xE9}, U"", U"\u00E9"},
        {"Latin-1 copyright sign continues nothing", {0xA9}, U"\u00A9", U""},
        {"Latin-1 A umlaut then sharp s", {0xC4, 0xDF}, U"\u00C4", U"\u00DF"},
        {"Latin-1 n tilde then u umlaut", {0xF1, 0xFC}, U"\u00F1\u00FC", U""},
        // Bytes that look like a start but are not a well-formed sequence.
        {"overlong start", {0xE0, 0x80}, U"\u00E0\u0080", U""},
        {"surrogate", {0xED, 0xA0, 0x80}, U"\u00ED\u00A0\u0080", U""},
        {"lead byte that never starts a sequence", {0xC0, 0xAF}, U"\u00C0\u00AF", U""},
        {"cut short by another lead byte", {0xE2, 0x82, 0xC3, 0xA9}, U"\u00E2\u0082\u00E9", U""},
    };
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeyBytes keys;
        std::u32string typed;
        for (unsigned char b : c.bytes)
            if (b >= 0x80)
                typed += keys.push(b);
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(keys.empty(), c.flushed.empty());
        EXPECT_EQ(keys.flush(), c.flushed);
        EXPECT_TRUE(keys.empty());
    }
}

} // namespace
