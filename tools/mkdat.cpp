// mkdat - builds the program's text files (help, reference, lecture) from their
// UTF-8 sources.
//
//   mkdat KIND SRC OUT        KIND: help | spra | lect
//
// Every source line becomes one record of OUT: 69 bytes of CP866 text padded with
// spaces, then CR LF (71 bytes; no header, no trailer; record k is line k). The
// viewer shows records by number, so a source that would shift them is refused:
// a line longer than 69 characters, a character CP866 cannot hold, a tab or other
// control character, broken UTF-8, a wrong number of records, a help file whose
// separator lines are not exactly between its sections. Each fault is printed as
// "SRC:LINE: reason"; then the program exits with 1 and OUT is left untouched.
//
// Only the standard library is used, so the tool builds before everything else.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kWidth = 69;  // characters of text in one record
constexpr std::string_view kEol = "\r\n";

// The line that stands between two help sections and is never shown.
const std::string kSeparator(kWidth, '=');

// CP866 bytes 0x80..0xFF as Unicode code points.
constexpr std::array<char32_t, 128> kUpperHalf = {
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
};

// Help sections: first and last record (1-based, both included). The records
// between them, before the first and after none, are separator lines.
struct Section {
    int first;
    int last;
};
constexpr std::array<Section, 11> kHelpSections = {{
    {2, 49},     // main menu
    {51, 72},    // patient form: surname and initials
    {74, 93},    // patient form: case-history number
    {95, 114},   // patient form: diagnosis
    {116, 138},  // patient form: age in years
    {140, 161},  // patient form: age in months
    {163, 188},  // patient form: body mass
    {190, 224},  // print question
    {226, 258},  // choice of the method
    {260, 292},  // choice of the drug
    {294, 324},  // puncture level
}};

struct Rules {
    std::string_view kind;
    std::string_view title;  // for messages
    int min_records;
    int max_records;  // -1: no upper limit
    bool help_layout;
};
constexpr std::array<Rules, 3> kRules = {{
    {"help", "the help", 324, -1, true},
    {"spra", "the reference", 47, 47, false},
    {"lect", "the lecture", 526, 526, false},
}};

class Faults {
public:
    explicit Faults(std::string src) : src_(std::move(src)) {}
    void add(std::size_t line, const std::string& reason) {
        ++count_;
        if (count_ <= kShown) std::cerr << src_ << ':' << line << ": " << reason << '\n';
        else if (count_ == kShown + 1) std::cerr << src_ << ": more faults not shown\n";
    }
    bool any() const { return count_ > 0; }

private:
    static constexpr int kShown = 50;
    std::string src_;
    int count_ = 0;
};

std::string hex(char32_t u) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
    return buf;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len;
    char32_t u;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, u = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, u = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, u = b0 & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + len > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        u = (u << 6) | (b & 0x3F);
    }
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
    i += len;
    return u;
}

// The CP866 byte of a printable character, or nothing.
std::optional<unsigned char> to_cp866(char32_t u) {
    if (u >= 0x20 && u < 0x7F) return static_cast<unsigned char>(u);
    for (std::size_t k = 0; k < kUpperHalf.size(); ++k)
        if (kUpperHalf[k] == u) return static_cast<unsigned char>(0x80 + k);
    return std::nullopt;
}

std::string describe_control(char32_t u) {
    if (u == U'\t') return "tab character";
    if (u == U'\r') return "carriage return inside the line";
    return "control character " + hex(u);
}

// Converts one source line; on a fault reports it and returns nothing.
std::optional<std::string> convert_line(std::string_view line, std::size_t lineno, Faults& faults) {
    std::string out;
    std::size_t chars = 0;
    bool ok = true;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t column = chars + 1;
        const auto u = next_code_point(line, i);
        if (!u) {
            faults.add(lineno, "invalid UTF-8 at character " + std::to_string(column));
            return std::nullopt;  // the rest of the line cannot be trusted
        }
        ++chars;
        if (*u < 0x20 || *u == 0x7F || (*u >= 0x80 && *u < 0xA0)) {
            faults.add(lineno, describe_control(*u) + " at character " + std::to_string(column));
            ok = false;
            continue;
        }
        const auto b = to_cp866(*u);
        if (!b) {
            faults.add(lineno, "character " + hex(*u) + " at character " + std::to_string(column) +
                                   " has no CP866 byte");
            ok = false;
            continue;
        }
        out += static_cast<char>(*b);
    }
    if (chars > kWidth) {
        faults.add(lineno, "line has " + std::to_string(chars) + " characters, at most " +
                               std::to_string(kWidth) + " fit in a record");
        ok = false;
    }
    if (!ok) return std::nullopt;
    out.append(kWidth - out.size(), ' ');
    return out;
}

// Splits the file into lines: LF or CR LF ends a line; a last line without an
// end of line still counts; a UTF-8 byte order mark at the very start is skipped.
std::vector<std::string_view> split_lines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

bool is_separator(std::string_view text) { return text == kSeparator; }

// A shown line made only of '=' would read as a section border.
bool looks_like_separator(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    if (end == std::string_view::npos) return false;
    const auto body = text.substr(0, end + 1);
    return body.find_first_not_of('=') == std::string_view::npos;
}

void check_help_layout(const std::vector<std::string_view>& lines, Faults& faults) {
    const int n = static_cast<int>(lines.size());
    std::vector<bool> shown(static_cast<std::size_t>(n) + 1, false);
    for (const auto& s : kHelpSections)
        for (int r = s.first; r <= s.last && r <= n; ++r) shown[static_cast<std::size_t>(r)] = true;
    const int last_section_end = kHelpSections.back().last;
    for (int r = 1; r <= n; ++r) {
        const auto text = lines[static_cast<std::size_t>(r - 1)];
        const bool between = r <= last_section_end && !shown[static_cast<std::size_t>(r)];
        if (between && !is_separator(text)) {
            faults.add(static_cast<std::size_t>(r),
                       "record " + std::to_string(r) +
                           " lies between help sections and must be the separator line (" +
                           std::to_string(kWidth) + " x '=')");
        } else if (!between && looks_like_separator(text)) {
            faults.add(static_cast<std::size_t>(r),
                       "separator line inside a help section (a section starts or ends "
                       "at the wrong record)");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: mkdat help|spra|lect SRC OUT\n";
        return 2;
    }
    const std::string_view kind = argv[1];
    const std::string src = argv[2];
    const std::filesystem::path out = argv[3];

    const Rules* rules = nullptr;
    for (const auto& r : kRules)
        if (r.kind == kind) rules = &r;
    if (!rules) {
        std::cerr << "mkdat: unknown kind '" << kind << "' (help, spra or lect)\n";
        return 2;
    }

    std::ifstream in(src, std::ios::binary);
    if (!in) {
        std::cerr << src << ":0: cannot open the source\n";
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::cerr << src << ":0: cannot read the source\n";
        return 1;
    }

    Faults faults(src);
    const auto lines = split_lines(text);
    std::string records;
    records.reserve(lines.size() * (kWidth + kEol.size()));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (auto rec = convert_line(lines[k], k + 1, faults)) {
            records += *rec;
            records += kEol;
        }
    }

    const int n = static_cast<int>(lines.size());
    if (n < rules->min_records || (rules->max_records >= 0 && n > rules->max_records)) {
        std::string need = rules->max_records == rules->min_records
                               ? "exactly " + std::to_string(rules->min_records)
                               : "at least " + std::to_string(rules->min_records);
        const auto at = static_cast<std::size_t>(
            n > rules->max_records && rules->max_records >= 0 ? rules->max_records + 1 : n);
        faults.add(at, "the file has " + std::to_string(n) + " records, " +
                           std::string(rules->title) + " needs " + need);
    }
    if (rules->help_layout) check_help_layout(lines, faults);

    if (faults.any()) return 1;

    // Written beside OUT and renamed, so that a failed write leaves no half file.
    std::filesystem::path tmp = out;
    tmp += ".part";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(records.data(), static_cast<std::streamsize>(records.size()));
        o.close();
        if (!o) {
            std::cerr << out.string() << ": cannot write\n";
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::cerr << out.string() << ": cannot write: " << ec.message() << '\n';
        std::filesystem::remove(tmp, ec);
        return 1;
    }
    return 0;
}
