#include "calc/calc_run.h"

#include "base/cp866.h"
#include "calc/calc.h"
#include "screen/viewer.h"
#include "shell/shell.h"
#include "support/program.h"

namespace calct {

Direct::Direct() { tb::init_state(x.s); }

bool Direct::run() {
    try {
        tb::raschet(x);
        return true;
    } catch (const tb::ScriptExhausted&) {
        return false;
    }
}

void Shots::mark(const tb::HeadlessConsole& con, std::string name) {
    marks_.emplace_back(con.keys_left(), std::move(name));
}

void Shots::attach(tb::HeadlessConsole& con, const tb::State* state) {
    total_ = con.keys_left();
    con.on_poll = [this, state](tb::HeadlessConsole& c) {
        std::size_t used = total_ - c.keys_left();
        for (const auto& [at, name] : marks_) {
            if (at != used || taken_.count(name)) continue;
            Shot s;
            s.screen = std::make_unique<tb::HeadlessConsole>();
            for (int r = 1; r <= tb::kRows; ++r)
                for (int col = 1; col <= tb::kCols; ++col) {
                    tb::Cell cell = c.screen.cell(r, col);
                    s.screen->screen.set_color(cell.attr & 15, cell.attr >> 4);
                    s.screen->screen.locate(static_cast<float>(r), static_cast<float>(col));
                    s.screen->screen.print(std::string(1, static_cast<char>(cell.ch)));
                }
            s.beeps = c.beeps;
            if (state) s.state = *state;
            taken_.emplace(name, std::move(s));
        }
    };
}

const tb::Console& Shots::screen(const std::string& name) const {
    auto it = taken_.find(name);
    if (it == taken_.end()) throw std::runtime_error("no picture " + name);
    return *it->second.screen;
}

int Shots::beeps(const std::string& name) const {
    auto it = taken_.find(name);
    if (it == taken_.end()) throw std::runtime_error("no picture " + name);
    return it->second.beeps;
}

const tb::State& Shots::state(const std::string& name) const {
    auto it = taken_.find(name);
    if (it == taken_.end()) throw std::runtime_error("no picture " + name);
    return it->second.state;
}

::testing::AssertionResult same_screen(const tb::Console& a, const tb::Console& b) {
    for (int r = 1; r <= tb::kRows; ++r)
        for (int col = 1; col <= tb::kCols; ++col)
            if (!(a.screen.cell(r, col) == b.screen.cell(r, col)))
                return ::testing::AssertionFailure() << "row " << r << " column " << col << " differs\n  "
                                                     << tbt::row_utf8(a, r) << "\n  " << tbt::row_utf8(b, r);
    return ::testing::AssertionSuccess();
}

void type_line(tb::HeadlessConsole& con, const std::string& utf8) { con.type(tbt::cp(utf8)).enter(); }

void fill_to_years(tb::HeadlessConsole& con, const std::string& fio, const std::string& nomist,
                   const std::string& diagnoz) {
    type_line(con, fio);
    type_line(con, nomist);
    type_line(con, diagnoz);
}

void fill_form(tb::HeadlessConsole& con, const Patient& p) {
    fill_to_years(con, p.fio, p.nomist, p.diagnoz);
    type_line(con, p.years);
    type_line(con, p.months);
    type_line(con, p.mass);
}

void answer(tb::HeadlessConsole& con, Answer a) {
    con.ch(' ');
    switch (a) {
        case Answer::No: con.enter(); break;
        case Answer::Yes: con.ext(tb::scan::kDown).enter(); break;
        case Answer::Esc: con.esc(); break;
    }
}

void leave_viewer(tb::HeadlessConsole& con) { con.esc(); }

void pick(tb::HeadlessConsole& con, int line) {
    for (int i = 1; i < line; ++i) con.ext(tb::scan::kDown);
    con.enter();
}

}  // namespace calct
