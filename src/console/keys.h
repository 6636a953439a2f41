// Keys as a terminal or a key script delivers them, before the function-key values.
#pragma once

#include <cstdint>

namespace tb {

struct RawKey {
    enum Kind : std::uint8_t { Char, Ext } kind;
    std::uint8_t code;  // Char: CP866 byte; Ext: PC scan code
    bool operator==(const RawKey&) const = default;
};

namespace scan {
inline constexpr std::uint8_t kF1 = 59, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}

// Extended keys that no screen uses, so that each is answered with a beep.
namespace unused_scan {
// A typed or pasted glyph whose CP866 code is also a key's: a control code
// (← is 27, ◘ is 8) or a code a function key delivers (ў is F10's). It has no
// value here, and must not act as that key.
inline constexpr std::uint8_t kGlyph = 0xF0;
// Alt with a key that has no Alt scan code of its own on a PC keyboard.
inline constexpr std::uint8_t kAlt = 0xF1;
}  // namespace unused_scan

}  // namespace tb
