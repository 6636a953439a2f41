// The one code-page table of the program: CP866 byte <-> Unicode code point.
// Inside the program every text is CP866 (one byte, one cell); only the console
// converts, through this table, on the way to the terminal, the printer and back.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tb {

// Glyphs as the PC screen font shows them. Byte 0 shows blank.
// clang-format off
inline constexpr std::array<char32_t, 256> kCp866 = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►',    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ',    U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',    U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',    U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',    U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',    U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',    U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'А',    U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р',    U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а',    U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    U'░',    U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└',    U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨',    U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'р',    U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    U'Ё',    U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
};
// clang-format on

// The byte for a typed or written code point, or -1 when CP866 cannot hold it.
// Control characters and ASCII map to themselves, so that keys and literals keep
// their codes; every other code point is looked up in the glyph table.
constexpr int to_cp866(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    for (std::size_t i = 0x80; i < 256; ++i)
        if (kCp866[i] == u) return static_cast<int>(i);
    for (std::size_t i = 1; i < 0x20; ++i)
        if (kCp866[i] == u) return static_cast<int>(i);
    if (u == U'⌂') return 0x7F;
    return -1;
}

// What the UTF-8 decoder gives for bytes that are no character.
inline constexpr char32_t kNoChar = 0xFFFFFFFFu;

// The length of the UTF-8 character that starts with byte b, 1 to 4; 0 where
// none starts with it (a continuation byte, or C0, C1, F5 to FF, which could
// only begin an overlong form or a value above U+10FFFF).
constexpr std::size_t utf8_length(unsigned char b) {
    return b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
}

// The one UTF-8 decoder of the program, strict: the character at s[i], and i
// moved past it. Bytes that are no character give kNoChar: a byte that starts
// none, or a lead byte whose continuation bytes are wrong or missing, is passed
// over alone; a whole sequence that spells an overlong form, a surrogate or a
// value above U+10FFFF is passed over whole.
constexpr char32_t utf8_next(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = utf8_length(b);
    if (len == 0 || i + len > s.size()) {
        ++i;
        return kNoChar;
    }
    char32_t u = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) {
            ++i;
            return kNoChar;
        }
        u = (u << 6) | (c & 0x3F);
    }
    i += len;
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (u < kLeast[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return kNoChar;
    return u;
}

// s starts with a character cut short: a lead byte followed by fewer
// continuation bytes than it announces, each of them well formed. The rest
// may still be coming.
constexpr bool utf8_cut_short(std::string_view s) {
    if (s.empty()) return false;
    const std::size_t len = utf8_length(static_cast<unsigned char>(s[0]));
    if (s.size() >= len) return false;
    for (std::size_t k = 1; k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) >> 6) != 2) return false;
    return true;
}

// UTF-8 -> CP866 for texts known at run time (data sources, tests). Characters
// without a CP866 byte become '?'.
std::string utf8_to_cp866(std::string_view utf8);
// CP866 -> UTF-8 for the printer and for reading screens in tests. Byte 0 and the
// other control glyphs come out as their screen glyphs.
std::string cp866_to_utf8(std::string_view cp);
void append_utf8(std::string& out, char32_t u);

#if defined(__clang__) && __clang_major__ < 16
#error "clang 16 or newer is needed for the compile-time text literals (clang 14 crashes on them)"
#endif
namespace detail {
template <std::size_t N>
struct Utf8Lit {
    char s[N]{};
    consteval Utf8Lit(const char (&a)[N]) {
        for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
    }
    constexpr std::string_view view() const { return {s, N - 1}; }
};

template <Utf8Lit L>
consteval std::size_t cp_len() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < L.view().size(); ++n) utf8_next(L.view(), i);
    return n;
}

template <Utf8Lit L>
consteval std::array<char, cp_len<L>() + 1> cp_encode() {
    std::array<char, cp_len<L>() + 1> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < L.view().size();) {
        char32_t u = utf8_next(L.view(), i);
        int b = to_cp866(u);
        if (b < 0) throw "character without a CP866 byte in a program text";
        out[n++] = static_cast<char>(b);
    }
    return out;
}

template <Utf8Lit L>
inline constexpr auto cp_storage = cp_encode<L>();
}  // namespace detail

// "Текст"_cp: a program text written in UTF-8 in the source, stored as CP866.
// A character that CP866 cannot hold stops the build.
template <detail::Utf8Lit L>
constexpr std::string_view operator""_cp() {
    return {detail::cp_storage<L>.data(), detail::cp_storage<L>.size() - 1};
}

// n blanks, at most a row's 80, without a string of their own: lists draw
// their rows of blanks again at every key.
inline std::string_view blanks(int n) {
    static constexpr std::string_view kRow =
        "                                                                                ";
    static_assert(kRow.size() == 80);
    return kRow.substr(0, static_cast<std::size_t>(n < 0 ? 0 : n > 80 ? 80 : n));
}
// Repeats one CP866 byte n times (frames, shadows, rules).
inline std::string rep(char ch, int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ch) : std::string(); }
inline std::string rep(std::string_view one, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += one;
    return s;
}
// text centred in width cells (the left margin rounded down), blanks to the width.
inline std::string centred(std::string_view text, int width) {
    std::string line = rep(' ', (width - static_cast<int>(text.size())) / 2) + std::string(text);
    if (static_cast<int>(line.size()) < width) line.resize(static_cast<std::size_t>(width), ' ');
    return line;
}

}  // namespace tb
