#include "console/terminal/sixel.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tb {

namespace {

// A run of n equal sixels: repeated when that is shorter.
void run(std::string& out, char s, int n) {
    if (n > 3) {
        out += '!';
        out += std::to_string(n);
        out += s;
    } else {
        out.append(static_cast<std::size_t>(n), s);
    }
}

// 0..255 as the per cent value of a sixel colour.
int percent(std::uint32_t v) { return static_cast<int>((v * 100 + 127) / 255); }

}  // namespace

std::string sixel_image(const std::uint8_t* px, int w, int h, std::size_t stride, const std::uint32_t* palette) {
    std::string out;
    if (w <= 0 || h <= 0) return out;
    const auto uw = static_cast<std::size_t>(w);
    std::array<bool, 16> used{};
    for (int y = 0; y < h; ++y)
        for (std::size_t x = 0; x < uw; ++x) used[px[static_cast<std::size_t>(y) * stride + x] & 15] = true;
    // Pixel aspect 1:1, and pixels no colour sets keep what the terminal shows.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(w) + ';' + std::to_string(h);
    for (int c = 0; c < 16; ++c) {
        if (!used[static_cast<std::size_t>(c)]) continue;
        const std::uint32_t v = palette[c];
        out += '#' + std::to_string(c) + ";2;" + std::to_string(percent(v >> 16)) + ';' +
               std::to_string(percent(v >> 8 & 255)) + ';' + std::to_string(percent(v & 255));
    }
    // One band of six rows at a time: each colour's sixels across the band,
    // back to the band's start between colours.
    std::vector<std::uint8_t> bits(uw * 16);
    for (int top = 0; top < h; top += 6) {
        if (top > 0) out += '-';
        std::fill(bits.begin(), bits.end(), 0);
        std::array<bool, 16> here{};
        const int rows = std::min(6, h - top);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* line = px + static_cast<std::size_t>(top + r) * stride;
            for (std::size_t x = 0; x < uw; ++x) {
                const unsigned c = line[x] & 15u;
                bits[c * uw + x] = static_cast<std::uint8_t>(bits[c * uw + x] | (1u << r));
                here[c] = true;
            }
        }
        bool first = true;
        for (std::size_t c = 0; c < 16; ++c) {
            if (!here[c]) continue;
            if (!first) out += '$';
            first = false;
            out += '#' + std::to_string(c);
            const std::uint8_t* b = &bits[c * uw];
            std::size_t end = uw;
            while (end > 0 && b[end - 1] == 0) --end;  // nothing to the band's end
            for (std::size_t x = 0; x < end;) {
                std::size_t n = 1;
                while (x + n < end && b[x + n] == b[x]) ++n;
                run(out, static_cast<char>('?' + b[x]), static_cast<int>(n));
                x += n;
            }
        }
    }
    out += "\x1b\\";
    return out;
}

}  // namespace tb
