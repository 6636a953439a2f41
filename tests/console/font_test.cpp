// The text fonts: reading PSF files at build time, the CP866 mapping, the fonts built in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/errors.h"
#include "console/font.h"
#include "console/graphics.h"
#include "console/headless/headless.h"
#include "psf.h"
#include "shell/shell.h"
#include "support/program.h"
#include "title/title.h"

namespace {

using Bytes = std::vector<unsigned char>;

void le16(Bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void le32(Bytes& b, unsigned v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

// 256 (or 512) glyphs of 8 rows, glyph g made of rows g. Glyph 1 is 'A', glyph 2 'Т',
// glyph 3 the replacement character; glyph 0 carries 'B' only inside a sequence.
Bytes psf1(int mode = 0x02, bool cut = false) {
    Bytes b = {0x36, 0x04, static_cast<unsigned char>(mode), 8};
    const int count = (mode & 1) ? 512 : 256;
    for (int g = 0; g < count; ++g)
        for (int r = 0; r < 8; ++r) b.push_back(static_cast<unsigned char>(g));
    if (cut) {
        b.resize(600);
        return b;
    }
    for (int g = 0; g < count; ++g) {
        if (g == 0) {
            le16(b, 0xFFFE);
            le16(b, 'B');
            le16(b, 0x0301);
        }
        if (g == 1) le16(b, 'A');
        if (g == 2) le16(b, 0x0422);
        if (g == 3) le16(b, 0xFFFD);
        le16(b, 0xFFFF);
    }
    return b;
}

// 4 glyphs of 14 rows, glyph g made of rows 0x10 + g: '?', 'Т', 'A' (and 'B' in
// a sequence), nothing.
Bytes psf2(unsigned flags = 1) {
    Bytes b = {0x72, 0xb5, 0x4a, 0x86};
    for (unsigned v : {0u, 32u, flags, 4u, 14u, 14u, 8u}) le32(b, v);
    for (int g = 0; g < 4; ++g)
        for (int r = 0; r < 14; ++r) b.push_back(static_cast<unsigned char>(0x10 + g));
    const Bytes table = {'?', 0xFF, 0xD0, 0xA2, 0xFF, 'A', 0xFE, 'B', 0xCC, 0x81, 0xFF, 0xFF};
    b.insert(b.end(), table.begin(), table.end());
    return b;
}

std::string write(const std::string& dir, const std::string& name, const Bytes& b, bool gz) {
    std::string path = dir + "/" + name;
    if (gz) {
        gzFile f = gzopen(path.c_str(), "wb");
        gzwrite(f, b.data(), static_cast<unsigned>(b.size()));
        gzclose(f);
    } else {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    return path;
}

TEST(Font, ReadsBothPsfVersionsThroughTheUnicodeTable) {
    const std::string dir = tbt::temp_folder("font-read");
    struct Case {
        const char* name;
        Bytes bytes;
        bool gz;
        int height;
        std::vector<std::pair<unsigned char, int>> rows;  // CP866 byte, its glyph's first row
    };
    const Case cases[] = {
        {"psf1.psf.gz", psf1(), true, 8, {{'A', 1}, {0x92, 2}, {'B', 3}, {'z', 3}}},
        {"psf1.psf", psf1(), false, 8, {{'A', 1}, {0x92, 2}}},
        {"psf1-512.psf", psf1(0x03), false, 8, {{'A', 1}, {0x92, 2}}},
        {"psf2.psf.gz", psf2(), true, 14, {{'A', 0x12}, {0x92, 0x11}, {'B', 0x10}, {'?', 0x10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        tb::Font f = tb::read_psf(write(dir, c.name, c.bytes, c.gz), why);
        ASSERT_EQ(f.height, c.height) << why;
        for (auto [ch, row] : c.rows) {
            EXPECT_EQ(f.row(ch, 0), row) << int(ch);
            EXPECT_EQ(f.row(ch, c.height - 1), row) << int(ch);
        }
    }
}

TEST(Font, UnreadableFontsSayWhy) {
    const std::string dir = tbt::temp_folder("font-bad");
    struct Case {
        const char* name;
        Bytes bytes;
        bool present;
        const char* why;
    };
    const Case cases[] = {
        {"missing.psf.gz", {}, false, "cannot open"},
        {"garbage.psf", {'h', 'e', 'l', 'l', 'o', '!'}, true, "not a PSF font"},
        {"empty.psf", {}, true, "not a PSF font"},
        {"psf1-no-table.psf", psf1(0x00), true, "no Unicode table"},
        {"psf1-cut.psf", psf1(0x02, true), true, "cut short"},
        {"psf2-no-table.psf", psf2(0), true, "no Unicode table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        if (c.present) write(dir, c.name, c.bytes, false);
        std::string why;
        tb::Font f = tb::read_psf(path, why);
        EXPECT_EQ(f.height, 0);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_NE(why.find(c.name), std::string::npos) << why;
    }
}

TEST(Font, BuiltInFontsHoldEveryCp866Character) {
    const tb::TextFonts fonts = tb::builtin_fonts();
    for (auto [f, h] : {std::pair{fonts.high, 14}, std::pair{fonts.low, 8}}) {
        SCOPED_TRACE(h);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->height, h);
        // A character the font lacked would show the question mark's glyph.
        for (int b = 1; b < 256; ++b) {
            if (b == '?') continue;
            EXPECT_NE(f->glyph[static_cast<std::size_t>(b)], f->glyph['?']) << b;
        }
        EXPECT_EQ(f->glyph[' '], (std::array<std::uint8_t, 16>{}));
        // The rows past the glyph's height stay blank: a cell shows only its own rows.
        for (int b = 0; b < 256; ++b)
            for (int r = h; r < 16; ++r) EXPECT_EQ(f->row(static_cast<std::uint8_t>(b), r), 0) << b << "," << r;
    }
}

TEST(Font, AFramebufferWithoutItsFontRefusesTextWithError5) {
    tb::Font only14 = *tb::builtin_fonts().high;
    struct Case {
        const char* name;
        tb::TextFonts fonts;
        bool high_prints, low_prints;
    };
    const Case cases[] = {
        {"none", {}, false, false},
        {"only 8x14", {&only14, nullptr}, true, false},
        {"8x14 where 8x8 belongs", {&only14, &only14}, true, false},
        {"both", tb::builtin_fonts(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tb::Framebuffer fb;
        fb.set_fonts(c.fonts);
        for (auto [m, prints] : {std::pair{tb::Mode::High, c.high_prints}, std::pair{tb::Mode::Low, c.low_prints}}) {
            fb.set_mode(m);
            int code = 0;
            try {
                fb.require_font();
                fb.print("x");
            } catch (const tb::RuntimeError& e) {
                code = e.code;
            }
            EXPECT_EQ(code, prints ? 0 : 5);
            EXPECT_EQ(fb.text_cell(1, 1).text, prints);
        }
    }
}

}  // namespace
