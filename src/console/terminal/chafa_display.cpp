#include "console/terminal/chafa_display.h"

#include <chafa.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace tb {

namespace {
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }
}  // namespace

TermProfile detect_profile(const std::function<const char*(const char*)>& env, int terminfo_colours,
                           bool rgb_flag, bool da_sixel) {
    auto get = [&](const char* name) -> std::string_view {
        const char* v = env(name);
        return v ? std::string_view(v) : std::string_view();
    };
    std::string_view term = get("TERM"), program = get("TERM_PROGRAM"), colorterm = get("COLORTERM");
    bool mux = !get("TMUX").empty() || !get("STY").empty() || starts_with(term, "screen") || starts_with(term, "tmux");

    TermProfile p;
    p.colours = std::max(0, terminfo_colours);
    p.truecolor = colorterm == "truecolor" || colorterm == "24bit" || rgb_flag || terminfo_colours >= (1 << 24);
    if (da_sixel) {
        p.pixels = PixelProtocol::Sixel;
    } else if (!mux) {
        if (!get("KITTY_WINDOW_ID").empty() || term == "xterm-kitty" || program == "ghostty" || term == "xterm-ghostty")
            p.pixels = PixelProtocol::Kitty;
        else if (program == "iTerm.app" || program == "WezTerm")
            p.pixels = PixelProtocol::Iterm2;
        else if (contains(term, "mlterm") || starts_with(term, "foot") || starts_with(term, "yaft") || starts_with(term, "contour"))
            p.pixels = PixelProtocol::Sixel;
    }
    // The pixel terminals all draw direct colour, whatever their description says.
    if (p.pixels != PixelProtocol::None && !mux) {
        p.truecolor = true;
        p.colours = std::max(p.colours, 256);
    }
    return p;
}

bool shows_high_mode(const TermProfile& p) {
    return p.pixels != PixelProtocol::None || p.truecolor || p.colours >= 256;
}

Placement fit_screen(int term_rows, int term_cols, int cell_w, int cell_h) {
    if (cell_w <= 0 || cell_h <= 0) {
        cell_w = 1;
        cell_h = 2;
    }
    Placement p;
    if (term_rows <= 0 || term_cols <= 0) return p;
    double w = static_cast<double>(term_cols) * cell_w, h = static_cast<double>(term_rows) * cell_h;
    if (w * 3 > h * 4) {
        p.rows = term_rows;
        p.cols = std::clamp(static_cast<int>(std::lround(h * 4 / 3 / cell_w)), 1, term_cols);
    } else {
        p.cols = term_cols;
        p.rows = std::clamp(static_cast<int>(std::lround(w * 3 / 4 / cell_h)), 1, term_rows);
    }
    p.top = (term_rows - p.rows) / 2;
    p.left = (term_cols - p.cols) / 2;
    return p;
}

struct ChafaDisplay::Impl {
    ChafaSymbolMap* symbols = nullptr;
    ChafaCanvasConfig* config = nullptr;
    ChafaCanvas* canvas = nullptr;
    ChafaTermInfo* term = nullptr;
    Placement placed;
    int cell_w = -1, cell_h = -1;
    std::vector<std::uint8_t> rgba;

    void drop_canvas() {
        if (canvas) chafa_canvas_unref(canvas);
        if (config) chafa_canvas_config_unref(config);
        canvas = nullptr;
        config = nullptr;
    }
};

ChafaDisplay::ChafaDisplay(TermProfile profile) : profile_(profile), impl_(new Impl) {
    // One thread: a frame is small, and a pool started anew for every frame
    // costs more processor time than it saves.
    chafa_set_n_threads(1);
    impl_->symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(impl_->symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                           CHAFA_SYMBOL_TAG_BORDER |
                                                                           CHAFA_SYMBOL_TAG_SPACE));
    // The fallback description carries every colour and pixel sequence; what is
    // used of it is fixed by the canvas mode chosen from our own detection, not
    // by chafa's reading of TERM (which knows no tmux or screen entries).
    impl_->term = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

ChafaDisplay::~ChafaDisplay() {
    impl_->drop_canvas();
    if (impl_->symbols) chafa_symbol_map_unref(impl_->symbols);
    if (impl_->term) chafa_term_info_unref(impl_->term);
    delete impl_;
}

double ChafaDisplay::frame_interval() const {
    // Pixel frames are large: fewer of them keep a slow link from falling behind.
    return profile_.pixels == PixelProtocol::None ? 1.0 / 60 : 1.0 / 30;
}

void ChafaDisplay::reconfigure(const Placement& p, int cell_w, int cell_h) {
    Impl& m = *impl_;
    m.drop_canvas();
    m.config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(m.config, p.cols, p.rows);
    ChafaCanvasMode mode = profile_.truecolor          ? CHAFA_CANVAS_MODE_TRUECOLOR
                           : profile_.colours >= 256   ? CHAFA_CANVAS_MODE_INDEXED_240
                           : profile_.colours >= 16    ? CHAFA_CANVAS_MODE_INDEXED_16
                           : profile_.colours >= 8     ? CHAFA_CANVAS_MODE_INDEXED_8
                                                       : CHAFA_CANVAS_MODE_FGBG;
    chafa_canvas_config_set_canvas_mode(m.config, mode);
    chafa_canvas_config_set_symbol_map(m.config, m.symbols);
    chafa_canvas_config_set_preprocessing_enabled(m.config, FALSE);  // keep the palette's own colours
    chafa_canvas_config_set_dither_mode(m.config, CHAFA_DITHER_MODE_NONE);
    // Flat colours and straight lines need little search for the best symbol;
    // the default effort would cost most of a processor during the animation.
    chafa_canvas_config_set_work_factor(m.config, 0.2f);
    if (profile_.pixels != PixelProtocol::None) {
        ChafaPixelMode pm = profile_.pixels == PixelProtocol::Sixel   ? CHAFA_PIXEL_MODE_SIXELS
                            : profile_.pixels == PixelProtocol::Kitty ? CHAFA_PIXEL_MODE_KITTY
                                                                      : CHAFA_PIXEL_MODE_ITERM2;
        chafa_canvas_config_set_pixel_mode(m.config, pm);
        chafa_canvas_config_set_cell_geometry(m.config, cell_w > 0 ? cell_w : 10, cell_h > 0 ? cell_h : 20);
    }
    m.canvas = chafa_canvas_new(m.config);
    m.placed = p;
    m.cell_w = cell_w;
    m.cell_h = cell_h;
}

std::string ChafaDisplay::render(const Framebuffer& fb, int rows, int cols, int cell_w, int cell_h) {
    std::uint32_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = fb.rgb(i);
    if (fb.pixels().size() < static_cast<std::size_t>(fb.width()) * static_cast<std::size_t>(fb.height())) return {};
    return render(fb.pixels().data(), fb.width(), fb.height(), lut, rows, cols, cell_w, cell_h);
}

std::string ChafaDisplay::render(const std::uint8_t* px, int w, int h, const std::uint32_t* lut, int rows, int cols,
                                 int cell_w, int cell_h) {
    Impl& m = *impl_;
    const bool pixels = profile_.pixels != PixelProtocol::None;
    // A pixel image reaching the last row would scroll the screen.
    Placement p = fit_screen(pixels ? rows - 1 : rows, cols, cell_w, cell_h);
    if (p.rows <= 0 || p.cols <= 0 || w <= 0 || h <= 0) return {};
    if (!m.canvas || !(p == m.placed) || cell_w != m.cell_w || cell_h != m.cell_h) reconfigure(p, cell_w, cell_h);
    if (!m.canvas) return {};

    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    m.rgba.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t c = lut[px[i] & 15];
        m.rgba[i * 4] = static_cast<std::uint8_t>(c >> 16);
        m.rgba[i * 4 + 1] = static_cast<std::uint8_t>(c >> 8);
        m.rgba[i * 4 + 2] = static_cast<std::uint8_t>(c);
        m.rgba[i * 4 + 3] = 255;
    }
    chafa_canvas_draw_all_pixels(m.canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, m.rgba.data(), w, h, w * 4);
    GString* g = chafa_canvas_print(m.canvas, m.term);
    std::string_view drawn(g->str, g->len);

    std::string out;
    out.reserve(drawn.size() + 16 * static_cast<std::size_t>(p.rows));
    auto go = [&](int row, int col) { out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; };
    if (pixels) {
        if (profile_.pixels == PixelProtocol::Kitty) out += "\x1b_Ga=d\x1b\\";  // the last frame's image goes
        go(p.top, p.left);
        out += drawn;
    } else {
        // Every row placed on its own: the picture is centred and no line feed is
        // left to the terminal's output settings.
        int r = 0;
        while (!drawn.empty() && r < p.rows) {
            std::size_t nl = drawn.find('\n');
            go(p.top + r, p.left);
            out += drawn.substr(0, nl);
            if (nl == std::string_view::npos) break;
            drawn.remove_prefix(nl + 1);
            ++r;
        }
    }
    out += "\x1b[0m";
    g_string_free(g, TRUE);
    return out;
}

}  // namespace tb
