#include "support/fb.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "console/font.h"

namespace tbt {

namespace {

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::string> picture(const tb::Framebuffer& fb, int x0, int y0, int w, int h) {
    static const char* hex = ".123456789abcdef";
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + h; ++y) {
        std::string r;
        for (int x = x0; x < x0 + w; ++x) r += hex[fb.at(x, y) & 15];
        rows.push_back(r);
    }
    return rows;
}

::testing::AssertionResult cell_shows(const tb::Framebuffer& fb, int row, int col, unsigned char ch, int fg, int bg) {
    const tb::Font* f = fb.font();
    if (!f) return ::testing::AssertionFailure() << "no font in this mode";
    const int x0 = (col - 1) * 8, y0 = (row - 1) * fb.cell_h();
    for (int r = 0; r < fb.cell_h(); ++r)
        for (int c = 0; c < 8; ++c) {
            int want = (f->row(ch, r) & (0x80 >> c)) ? fg : bg;
            int got = fb.at(x0 + c, y0 + r);
            if (got != want)
                return ::testing::AssertionFailure()
                       << "cell " << row << "," << col << " (char " << int(ch) << "): pixel " << c << "," << r << " is "
                       << got << ", not " << want;
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult text_shows(const tb::Framebuffer& fb, int row, int col, std::string_view cp866, int fg,
                                      int bg) {
    for (std::size_t i = 0; i < cp866.size(); ++i) {
        auto r = cell_shows(fb, row, col + static_cast<int>(i), static_cast<unsigned char>(cp866[i]), fg, bg);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

bool write_png(const tb::Framebuffer& fb, const std::string& path, int sx, int sy) {
    const int w = fb.width() * sx, h = fb.height() * sy;
    if (w <= 0 || h <= 0) return false;
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * static_cast<std::size_t>(w)));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = fb.rgb(fb.at(x / sx, y / sy));
            raw.push_back(static_cast<unsigned char>(c >> 16));
            raw.push_back(static_cast<unsigned char>(c >> 8));
            raw.push_back(static_cast<unsigned char>(c));
        }
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(zlen);
    if (compress(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) return false;
    z.resize(zlen);

    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(w));
    put32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

}  // namespace tbt
