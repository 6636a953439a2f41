// Lines of the printed reports that every report shares.
#include "report/report.h"
#include "base/cp866.h"

namespace tb {

void report_heading(std::vector<std::string>& out) {
    std::string name = rep(' ', 7) + std::string("ПРОГРАММНЫЙ КОМПЛЕКС ''ТИМБРАЛ''"_cp);
    name.resize(49, ' ');
    out.push_back(name);
    out.push_back(rep(' ', 7) + rep('=', 42));
    out.emplace_back();
}

void tab61(std::vector<std::string>& out, std::string text) {
    constexpr std::size_t kCol = 61;
    if (text.size() >= kCol) {
        out.push_back(std::move(text));
        text.clear();
    }
    text.resize(kCol - 1, ' ');
    out.push_back(text + "!");
}

void framed(std::vector<std::string>& out, std::string_view text) { tab61(out, "!" + centred(text, 59)); }

}  // namespace tb
