#include "console/terminal/palette.h"

#include <array>

namespace tb {

namespace {
constexpr int kCube[6] = {0, 95, 135, 175, 215, 255};
int sq(int v) { return v * v; }
}  // namespace

ColourDepth depth_of(int colours) {
    return colours >= (1 << 24) ? ColourDepth::Direct
           : colours >= 256     ? ColourDepth::X256
           : colours >= 16      ? ColourDepth::Ansi16
           : colours >= 8       ? ColourDepth::Ansi8
                                : ColourDepth::None;
}

std::string sgr_colour(ColourDepth d, int c, bool fg) {
    switch (d) {
        case ColourDepth::None: break;
        case ColourDepth::Ansi8: return std::to_string((fg ? 30 : 40) + (ansi_index(c) & 7));
        case ColourDepth::Ansi16: {
            const int a = ansi_index(c);
            return std::to_string((a < 8 ? (fg ? 30 : 40) : (fg ? 90 : 100)) + (a & 7));
        }
        case ColourDepth::X256: return (fg ? "38;5;" : "48;5;") + std::to_string(xterm256_index(c));
        case ColourDepth::Direct: {
            const std::uint32_t v = kPcRgb[static_cast<unsigned>(c) & 15];
            return (fg ? "38;2;" : "48;2;") + std::to_string(v >> 16) + ';' + std::to_string((v >> 8) & 255) + ';' +
                   std::to_string(v & 255);
        }
    }
    return {};
}

int rgb_distance(std::uint32_t a, std::uint32_t b) {
    return sq(static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255)) +
           sq(static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255)) +
           sq(static_cast<int>(a & 255) - static_cast<int>(b & 255));
}

int nearest_colour(std::uint32_t rgb, const std::uint32_t* palette, int n) {
    int best = 0, best_d = 1 << 30;
    for (int i = 0; i < n; ++i) {
        const int d = rgb_distance(rgb, palette[i]);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

std::uint32_t xterm256_rgb(int i) {
    static constexpr std::uint32_t kBase[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    if (i < 16) return kBase[i < 0 ? 0 : i];
    if (i < 232) {
        int n = i - 16;
        return static_cast<std::uint32_t>(kCube[n / 36] << 16 | kCube[(n / 6) % 6] << 8 | kCube[n % 6]);
    }
    auto g = static_cast<std::uint32_t>(8 + 10 * (i - 232));
    return g << 16 | g << 8 | g;
}

// The first 16 indices are left out: terminals let users redefine them. The
// search runs once per PC colour: every colour escape of a frame asks.
int xterm256_index(int c) {
    static const std::array<int, 16> kNearest = [] {
        std::array<std::uint32_t, 240> rest{};
        for (int i = 16; i < 256; ++i) rest[static_cast<std::size_t>(i - 16)] = xterm256_rgb(i);
        std::array<int, 16> a{};
        for (std::size_t k = 0; k < 16; ++k) a[k] = 16 + nearest_colour(kPcRgb[k], rest.data(), 240);
        return a;
    }();
    return kNearest[static_cast<unsigned>(c) & 15];
}

int ansi_index(int c) {
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    c &= 15;
    return kAnsi[c & 7] + (c & 8);
}

}  // namespace tb
