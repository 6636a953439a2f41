#include "console/terminal/palette.h"

#include <climits>

namespace tb {

namespace {
constexpr int kCube[6] = {0, 95, 135, 175, 215, 255};

int sq(int v) { return v * v; }
int dist(std::uint32_t a, std::uint32_t b) {
    return sq(static_cast<int>(a >> 16) - static_cast<int>(b >> 16)) +
           sq(static_cast<int>((a >> 8) & 255) - static_cast<int>((b >> 8) & 255)) +
           sq(static_cast<int>(a & 255) - static_cast<int>(b & 255));
}
}  // namespace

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

// The first 16 indices are left out: terminals let users redefine them.
int xterm256_index(int c) {
    std::uint32_t want = kPcRgb[static_cast<unsigned>(c) & 15];
    int best = 16, best_d = INT_MAX;
    for (int i = 16; i < 256; ++i) {
        int d = dist(want, xterm256_rgb(i));
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

int ansi_index(int c) {
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    c &= 15;
    return kAnsi[c & 7] + (c & 8);
}

}  // namespace tb
