// The console services shared by every backend: text pages, keys, line input, files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/cp866.h"
#include "console/headless/headless.h"
#include "support/program.h"

namespace {

using tb::HeadlessConsole;
using tb::RuntimeError;

int code_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.code;
    }
    return 0;
}

TEST(TextScreen, CursorOutsideTheScreenIsError5) {
    HeadlessConsole con;
    tb::Where w(con, 321);
    struct Case {
        float row, col;
        int code;
    };
    const Case cases[] = {{1, 1, 0},  {25, 80, 0},  {0, 1, 5},    {26, 1, 5},    {1, 0, 5},
                          {1, 81, 5}, {0.5f, 1, 5}, {1.5f, 1, 0}, {25.5f, 1, 5}, {-1, -1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(code_of([&] { con.screen.locate(c.row, c.col); }), c.code);
    }
    try {
        con.screen.locate(30, 1);
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.loc, 321u);
    }
}

TEST(TextScreen, PrintingFillsCellsAndNeverScrolls) {
    HeadlessConsole con;
    con.screen.set_color(14, 1);
    con.screen.locate(24, 79);
    con.screen.print("abcd");  // wraps to row 25, then stays in the last cell
    EXPECT_EQ(con.screen.cell(24, 79).ch, 'a');
    EXPECT_EQ(con.screen.cell(24, 80).ch, 'b');
    EXPECT_EQ(con.screen.cell(25, 1).ch, 'c');
    EXPECT_EQ(con.screen.cell(25, 2).ch, 'd');
    EXPECT_EQ(con.screen.cur_row(), 25);
    EXPECT_EQ(con.screen.cur_col(), 3);
    con.screen.take_changed_rows();
    con.screen.locate(25, 79);
    con.screen.print("xyz");
    EXPECT_EQ(con.screen.cell(25, 79).ch, 'x');
    EXPECT_EQ(con.screen.cell(25, 80).ch, 'z');
    EXPECT_EQ(con.screen.cur_col(), 80);
    EXPECT_EQ(con.screen.take_changed_rows(), std::bitset<tb::kRows>().set(24));
    // A whole row from its first column leaves the cursor at the next row's start.
    con.screen.locate(3, 1);
    con.screen.print(std::string(80, '-'));
    EXPECT_EQ(con.screen.cur_row(), 4);
    EXPECT_EQ(con.screen.cur_col(), 1);
    EXPECT_EQ(con.screen.cell(3, 80).ch, '-');
    EXPECT_EQ(con.screen.cell(4, 1).ch, ' ');
    EXPECT_EQ(con.screen.take_changed_rows(), std::bitset<tb::kRows>().set(2));
    EXPECT_EQ(con.screen.cell(1, 1).ch, ' ');  // nothing moved up
    EXPECT_EQ(con.screen.cell(25, 80).attr, 0x1E);
}

TEST(TextScreen, PokeKeepsColourAndCursorPeekReads) {
    HeadlessConsole con;
    con.screen.set_color(15, 5);
    con.screen.locate(4, 42);
    con.screen.print(" ");
    con.screen.locate(10, 10);
    con.screen.poke(4, 42, '"');
    EXPECT_EQ(con.screen.cell(4, 42).ch, '"');
    EXPECT_EQ(con.screen.cell(4, 42).attr, 0x5F);
    EXPECT_EQ(con.screen.cur_row(), 10);
    EXPECT_EQ(con.screen.peek(4, 42), '"');
    EXPECT_EQ(code_of([&] { con.screen.poke(26, 1, 'x'); }), 5);
}

TEST(TextScreen, PagesCopyWithColoursAndClearUsesTheCurrentColour) {
    HeadlessConsole con;
    con.screen.set_color(1, 3);
    con.screen.cls();
    con.screen.locate(5, 5);
    con.screen.set_color(14, 12);
    con.screen.print("Z");
    // A page nothing was copied onto is blank in light grey on black,
    // whatever page 0 shows.
    EXPECT_EQ(con.screen.cell(5, 5, 3), (tb::Cell{' ', 0x07}));
    EXPECT_EQ(con.screen.cell(1, 1, 3), (tb::Cell{' ', 0x07}));
    con.screen.copy_page(0, 6);
    con.screen.set_color(0, 7);
    con.screen.cls();
    EXPECT_EQ(con.screen.cell(5, 5).ch, ' ');
    EXPECT_EQ(con.screen.cell(5, 5).attr, 0x70);
    con.screen.copy_page(6, 0);
    EXPECT_EQ(con.screen.cell(5, 5).ch, 'Z');
    EXPECT_EQ(con.screen.cell(5, 5).attr, 0xCE);  // 14 on 12
    EXPECT_EQ(con.screen.cell(1, 1).attr, 0x31);
    // Spare pages copy among themselves, and the others stay blank.
    con.screen.copy_page(6, 2);
    EXPECT_EQ(con.screen.cell(5, 5, 2), (tb::Cell{'Z', 0xCE}));
    EXPECT_EQ(con.screen.cell(5, 5, 3), (tb::Cell{' ', 0x07}));
    con.screen.copy_page(3, 0);
    EXPECT_EQ(con.screen.cell(5, 5), (tb::Cell{' ', 0x07}));
    EXPECT_EQ(code_of([&] { con.screen.copy_page(0, 8); }), 5);
}

TEST(Keyboard, FunctionKeyValuesArriveOneCharacterPerPoll) {
    HeadlessConsole con;
    con.keys.set_fkey(1, "\xDB\r");
    con.fkey(1).fkey(4).ext(tb::scan::kUp).ch('a');
    EXPECT_EQ(con.keys.poll_key(), "\xDB");
    EXPECT_EQ(con.keys.poll_key(), "\r");
    EXPECT_EQ(con.keys.poll_key(), std::string("\0\x3E", 2));  // F4 has no value: an extended key
    EXPECT_EQ(con.keys.poll_key(), std::string("\0H", 2));
    EXPECT_EQ(con.keys.wait_key(), "a");
    EXPECT_EQ(con.keys.poll_key(), "");
    EXPECT_EQ(code_of([&] { con.keys.set_fkey(2, std::string(16, 'x')); }), 5);
}

struct LineCase {
    const char* name;
    std::function<void(HeadlessConsole&)> keys;
    std::size_t room;
    bool number;
    std::string result;
    int beeps;
};

TEST(Keyboard, LineInput) {
    const std::string f10 = "\xF7";
    const LineCase cases[] = {
        {"typed and Enter", [](HeadlessConsole& c) { c.type("abc").enter(); }, 10, false, "abc", 0},
        {"empty line", [](HeadlessConsole& c) { c.enter(); }, 10, false, "", 0},
        {"backspace deletes", [](HeadlessConsole& c) { c.type("abx").ch(8).type("c").enter(); }, 10, false, "abc", 0},
        {"backspace on empty beeps", [](HeadlessConsole& c) { c.ch(8).type("a").enter(); }, 10, false, "a", 1},
        {"room is the longest line", [](HeadlessConsole& c) { c.type("123456").enter(); }, 5, true, "12345", 1},
        {"F10 after typing acts as in an empty field", [](HeadlessConsole& c) { c.type("12").fkey(10); }, 5, true, f10,
         0},
        // Only the key delivers its value: the same character typed beeps.
        {"F10's character typed",
         [](HeadlessConsole& c) {
             c.type(
                  "1\xF7"
                  "2")
                 .enter();
         },
         5, true, "12", 1},
        {"F10's character typed alone", [](HeadlessConsole& c) { c.type("\xF7").enter(); }, 5, true, "", 1},
        {"cursor keys edit inside the line",
         [](HeadlessConsole& c) { c.type("ac").ext(tb::scan::kLeft).type("b").ext(tb::scan::kEnd).type("d").enter(); },
         10, false, "abcd", 0},
        {"delete under the cursor",
         [](HeadlessConsole& c) {
             c.type("abXc").ext(tb::scan::kLeft).ext(tb::scan::kLeft).ext(tb::scan::kDel).enter();
         },
         10, false, "abc", 0},
        {"other extended keys beep", [](HeadlessConsole& c) { c.ext(tb::scan::kUp).type("1").enter(); }, 10, false, "1",
         1},
        {"Cyrillic in CP866", [](HeadlessConsole& c) { c.type(tbt::cp("Иванов И.И.")).enter(); }, 31, false,
         tbt::cp("Иванов И.И."), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessConsole con;
        con.keys.set_fkey(10, f10 + "\r");
        c.keys(con);
        con.screen.set_color(0, 3);
        con.screen.locate(18, 12);
        EXPECT_EQ(con.keys.input_line(c.room, c.number), c.result);
        EXPECT_EQ(con.beeps, c.beeps);
    }
}

TEST(Keyboard, LineInputEchoesInTheCurrentColourAfterTheQuestionMark) {
    HeadlessConsole con;
    con.type("12").ch(8).type("7").enter();
    con.screen.set_color(0, 3);
    con.screen.locate(14, 60);
    EXPECT_EQ(con.keys.input_line(5, true), "17");
    EXPECT_EQ(con.screen.row_text(14).substr(59, 6), "? 17  ");
    EXPECT_EQ(con.screen.cell(14, 63).attr, 0x30);
}

TEST(Files, RecordFileIsCreatedEmptyAndReadsZeroBytesPastTheEnd) {
    std::string dir = tbt::temp_folder("records");
    HeadlessConsole con(dir);
    con.files.text_open("tb-x.dat", 71);
    EXPECT_TRUE(std::filesystem::exists(dir + "/tb-x.dat"));
    EXPECT_EQ(std::filesystem::file_size(dir + "/tb-x.dat"), 0u);
    EXPECT_EQ(con.files.text_read(5), std::string(71, '\0'));
    con.files.text_close();

    std::ofstream(dir + "/tb-y.dat", std::ios::binary) << std::string(69, 'a') << "\r\n" << "bcd";
    con.files.text_open("tb-y.dat", 71);
    EXPECT_EQ(con.files.text_read(1), std::string(69, 'a') + "\r\n");
    EXPECT_EQ(con.files.text_read(2), "bcd" + std::string(68, '\0'));  // a cut record is completed with zeros
    con.files.close_all();
}

TEST(Files, FileSystemFailuresCarryTheirCodes) {
    std::string dir = tbt::temp_folder("records-fail");
    std::filesystem::create_directory(dir + "/adir.dat");
    HeadlessConsole con(dir);
    EXPECT_EQ(code_of([&] { con.files.text_open("adir.dat", 71); }), 75);
    HeadlessConsole gone(dir + "/missing-folder");
    EXPECT_EQ(code_of([&] { gone.files.text_open("x.dat", 71); }), 76);
    EXPECT_EQ(code_of([&] { gone.files.log_open("tbrl-!!!.err"); }), 76);
}

TEST(Files, LogAppendsToWhatIsThere) {
    std::string dir = tbt::temp_folder("logfile");
    for (int i = 0; i < 2; ++i) {
        HeadlessConsole con(dir);
        con.files.log_open("l.err");
        con.files.log_write("x" + std::to_string(i) + "\r\n");
        con.files.log_close();
    }
    std::ifstream in(dir + "/l.err", std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(s, "x0\r\nx1\r\n");
}

TEST(Cp866, TableRoundTripsAndKnownGlyphs) {
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        if (b == 0x20) continue;
        EXPECT_EQ(tb::to_cp866(tb::kCp866[static_cast<std::size_t>(b)]), b);  // every glyph is distinct
    }
    EXPECT_EQ(tb::kCp866[0], U' ');
    EXPECT_EQ(tb::kCp866[24], U'↑');
    EXPECT_EQ(tb::kCp866[25], U'↓');
    EXPECT_EQ(tb::kCp866[219], U'█');
    EXPECT_EQ(tb::kCp866[254], U'■');
    EXPECT_EQ(tb::kCp866[201], U'╔');
    EXPECT_EQ(tb::to_cp866(U'Ё'), 0xF0);
    EXPECT_EQ(tb::to_cp866(U'€'), -1);
    using tb::operator""_cp;
    EXPECT_EQ(std::string("Жё"_cp), "\x86\xF1");
}

}  // namespace

namespace {

// The display draws only rows the text screen says changed: every write to
// page 0 must mark its row, and nothing else may.
TEST(TextScreenRows, EveryWriteToPageZeroMarksItsRows) {
    tb::Failure failure;
    tb::TextScreen s(failure);
    s.take_changed_rows();
    struct Case {
        const char* what;
        void (*act)(tb::TextScreen&);
        std::string rows;  // bit string, row 25 first
    };
    const Case cases[] = {
        {"print on row 3",
         [](tb::TextScreen& t) {
             t.locate(3, 5);
             t.print("ab");
         },
         "0000000000000000000000100"},
        {"print wrapping from row 4 to 5",
         [](tb::TextScreen& t) {
             t.locate(4, 80);
             t.print("ab");
         },
         "0000000000000000000011000"},
        {"poke on row 25", [](tb::TextScreen& t) { t.poke(25, 1, 'x'); }, "1000000000000000000000000"},
        {"peek and locate change nothing",
         [](tb::TextScreen& t) {
             t.locate(7, 7);
             (void)t.peek(7, 7);
         },
         "0000000000000000000000000"},
        {"copy onto a spare page changes nothing shown", [](tb::TextScreen& t) { t.copy_page(0, 1); },
         "0000000000000000000000000"},
        {"copy onto page 0 changes all", [](tb::TextScreen& t) { t.copy_page(1, 0); }, std::string(25, '1')},
        {"cls changes all", [](tb::TextScreen& t) { t.cls(); }, std::string(25, '1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(s);
        EXPECT_EQ(s.take_changed_rows().to_string(), c.rows);
    }
}

}  // namespace
