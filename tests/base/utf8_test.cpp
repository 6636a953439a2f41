// The one UTF-8 decoder: what it takes, what it refuses and how far it moves.
#include <gtest/gtest.h>

#include <string>

#include "base/cp866.h"

namespace {

TEST(Utf8, EachCharacterAndWhatItPassesOver) {
    struct Case {
        const char* what;
        std::string bytes;
        char32_t want;
        std::size_t used;  // bytes the decoder moves past
    };
    const Case cases[] = {
        {"ASCII", "A", U'A', 1},
        {"NUL", std::string("\0", 1), 0, 1},
        {"last of one byte", "\x7F", 0x7F, 1},
        {"first of two bytes", "\xC2\x80", 0x80, 2},
        {"Cyrillic", "Ж", U'Ж', 2},
        {"last of two bytes", "\xDF\xBF", 0x7FF, 2},
        {"first of three bytes", "\xE0\xA0\x80", 0x800, 3},
        {"box drawing", "╬", U'╬', 3},
        {"last before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        {"first after the surrogates", "\xEE\x80\x80", 0xE000, 3},
        {"first of four bytes", "\xF0\x90\x80\x80", 0x10000, 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        // Refused alone: the byte starts no character, or what follows it is no continuation.
        {"stray continuation byte", "\x80", tb::kNoChar, 1},
        {"C0 starts only overlong forms", "\xC0\xAF", tb::kNoChar, 1},
        {"C1 starts only overlong forms", "\xC1\xBF", tb::kNoChar, 1},
        {"F5 starts only values above U+10FFFF", "\xF5\x80\x80\x80", tb::kNoChar, 1},
        {"FF", "\xFF", tb::kNoChar, 1},
        {"lead byte cut short", "\xD0", tb::kNoChar, 1},
        {"three-byte lead cut short", "\xE2\x94", tb::kNoChar, 1},
        {"ASCII where a continuation belongs",
         "\xD0"
         "a",
         tb::kNoChar, 1},
        {"a new lead where a continuation belongs", "\xE2\xD0\x96", tb::kNoChar, 1},
        // Refused whole: well formed, but no character.
        {"overlong slash in three bytes", "\xE0\x80\xAF", tb::kNoChar, 3},
        {"overlong in four bytes", "\xF0\x8F\xBF\xBF", tb::kNoChar, 4},
        {"first surrogate", "\xED\xA0\x80", tb::kNoChar, 3},
        {"last surrogate", "\xED\xBF\xBF", tb::kNoChar, 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", tb::kNoChar, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t i = 0;
        EXPECT_EQ(static_cast<std::uint32_t>(tb::utf8_next(c.bytes, i)), static_cast<std::uint32_t>(c.want));
        EXPECT_EQ(i, c.used);
    }
}

// A character whose last bytes have not come yet, as the terminal's input
// decoder meets one between two reads.
TEST(Utf8, CutShort) {
    struct Case {
        const char* what;
        std::string bytes;
        bool cut;
    };
    const Case cases[] = {
        {"nothing", "", false},
        {"ASCII", "a", false},
        {"two-byte lead alone", "\xD0", true},
        {"three bytes, two come", "\xE2\x94", true},
        {"four bytes, three come", "\xF0\x9F\x98", true},
        {"whole", "Ж", false},
        {"bad continuation: no use waiting",
         "\xE2"
         "a",
         false},
        {"a byte that starts no character", "\xC0", false},
        {"a stray continuation", "\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tb::utf8_cut_short(c.bytes), c.cut);
    }
}

// Texts known at run time convert through the same decoder: what is no
// character is one unknown character for each piece the decoder passes over.
TEST(Utf8, TextsConvertThroughIt) {
    EXPECT_EQ(tb::utf8_to_cp866("Ёж ╬"), std::string("\xF0\xA6 \xCE"));
    EXPECT_EQ(tb::utf8_to_cp866("a\xED\xA0\x80"
                                "b"),
              "a?b")
        << "a surrogate is one unknown character";
    EXPECT_EQ(tb::utf8_to_cp866("a\xC0\xAF"
                                "b"),
              "a??b")
        << "an overlong form's bytes are no character";
}

}  // namespace
