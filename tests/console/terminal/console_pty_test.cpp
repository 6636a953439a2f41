// The terminal console itself in a pseudo-terminal, through the small programs
// of scenarios.cpp: keys as read, line input and its cursor, the last words
// after a logged failure, the fatal report, graphics and the way back to text.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "support/program.h"
#include "support/pty.h"

namespace {

using tbt::PtyProgram;

class ConsoleInPty : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PtyProgram::has_screen()) GTEST_SKIP() << "built without libvterm";
        folder_ = tbt::temp_folder(std::string("pty-console-") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::unique_ptr<PtyProgram> start(const std::string& scenario, bool stderr_apart = false,
                                      const char* term = "xterm-256color", int rows = 25) {
        PtyProgram::Options o;
        o.term = term;
        o.rows = rows;
        o.program = "/proc/self/exe";
        o.cwd = folder_;
        o.env = {{"TB_PTY_SCENARIO", scenario}};
        o.stderr_apart = stderr_apart;
        return std::make_unique<PtyProgram>(o);
    }
    std::string result() const {
        std::ifstream in(folder_ + "/result.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool wait_result(PtyProgram& p, const std::string& text, int timeout_ms = 5000) {
        return p.wait_for([&](const PtyProgram&) { return result().find(text) != std::string::npos; }, timeout_ms);
    }
    std::string folder_;
};

TEST_F(ConsoleInPty, KeysArriveAsTheProgramReadsThem) {
    auto p = start("keys");
    ASSERT_TRUE(wait_result(*p, "ready\n"));
    // One burst: a key of each kind, Cyrillic, a character CP866 lacks, a paste
    // (whose Esc is dropped).
    p->write(tbt::xterm_key("kf1") + tbt::xterm_key("kcud1") + "\r" + tbt::xterm_key("kbs") + "Жё" + "中" + "a" +
             "\x1b[200~Б\x1b[B\x1b[201~" + tbt::xterm_key("kf11") + "q");
    auto st = p->wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->code, 0);
    // F1 has no value here: an extended key.
    EXPECT_EQ(result(), "ready\n0 59\n0 80\nc 13\nc 8\nc 134\nc 241\nc 97\nc 129\nc 91\nc 66\n0 133\n");
    EXPECT_EQ(p->bells(), 2) << "the character CP866 cannot hold beeps, and so does the paste that lost its Esc";
}

TEST_F(ConsoleInPty, LoneEscIsNotHeldBack) {
    auto p = start("keys");
    ASSERT_TRUE(wait_result(*p, "ready\n"));
    auto t0 = std::chrono::steady_clock::now();
    p->write("\x1b");
    ASSERT_TRUE(wait_result(*p, "c 27\n", 3000));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // The wait for the rest of a sequence is a few hundredths of a second; a
    // terminal library's default of a whole second would show here.
    EXPECT_LT(ms, 500);
    // And a sequence typed right after is still one key.
    p->write(tbt::xterm_key("kcuu1") + "q");
    ASSERT_TRUE(p->wait_exit().has_value());
    EXPECT_EQ(result(), "ready\nc 27\n0 72\n");
}

TEST_F(ConsoleInPty, LineInputShowsTheCursorWhereTypingGoes) {
    auto p = start("line");
    ASSERT_TRUE(p->wait_for([](const PtyProgram& s) { return s.row_text(5).find("Фамилия:") == 0; }));
    EXPECT_TRUE(p->wait_for([](const PtyProgram& s) {
        return s.cursor_visible() && s.cursor() == std::make_pair(5, 10);
    })) << "cursor at "
        << p->cursor().first << "," << p->cursor().second;
    p->write("Иванов");
    EXPECT_TRUE(p->wait_for([](const PtyProgram& s) { return s.cursor() == std::make_pair(5, 16); }));
    EXPECT_EQ(p->row_text(5).substr(0, std::string("Фамилия: Иванов").size()), "Фамилия: Иванов");
    p->write(tbt::xterm_key("kbs") + "\r");
    ASSERT_TRUE(wait_result(*p, "line Ивано\n"));
    EXPECT_TRUE(p->wait_for([](const PtyProgram& s) { return !s.cursor_visible(); })) << "cursor stays after the input";
    p->write(" ");
    ASSERT_TRUE(p->wait_exit().has_value());
}

// After a logged failure the program's own screen is gone with the end, so
// the normal screen gets a copy of the page as it was, characters and colours,
// and the message below it as the handler wrote it, in its colours and with
// its last space. The terminal is taller than the page so that the copy and
// the message are both still on its screen.
TEST_F(ConsoleInPty, FailureMessageStaysAfterTheEnd) {
    auto p = start("failure", false, "xterm-256color", 30);
    auto st = p->wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(st->exited);
    EXPECT_EQ(st->code, 0);
    EXPECT_FALSE(p->altscreen());
    EXPECT_TRUE(p->cursor_visible());
    const std::string screen = p->screen_text();
    struct Cell {
        int fg, bg;
    };
    // What the page held: yellow on blue everywhere, a grey band at row 10.
    auto page_cell = [](int r, int c) -> std::pair<std::string, Cell> {
        const std::string first = "before the failure", band = "grey band";
        if (r == 3 && c <= static_cast<int>(first.size()))
            return {first.substr(static_cast<std::size_t>(c - 1), 1), {14, 1}};
        if (r == 10 && c >= 71 && c < 71 + static_cast<int>(band.size()))
            return {band.substr(static_cast<std::size_t>(c - 71), 1), {0, 7}};
        return {" ", {14, 1}};
    };
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const auto [text, colours] = page_cell(r, c);
            const tbt::PtyCell got = p->cell(r, c);
            ASSERT_EQ(got.text, text) << "row " << r << " col " << c << "\n" << screen;
            ASSERT_EQ(tbt::nearest_pc_colour(got.fg), colours.fg) << "row " << r << " col " << c;
            ASSERT_EQ(tbt::nearest_pc_colour(got.bg), colours.bg) << "row " << r << " col " << c;
        }
    // The message on the row below, in the colours it was written in, to its last space.
    const std::string msg = "Возникла ошибка N  9  в строке 51 ";
    EXPECT_EQ(p->row_text(26).substr(0, msg.size()), msg) << screen;
    const int len = 34;  // characters of msg
    for (int c = 1; c <= len; ++c) {
        EXPECT_EQ(tbt::nearest_pc_colour(p->cell(26, c).fg), 14) << "col " << c;
        EXPECT_FALSE(p->cell(26, c).bg_default) << "col " << c;
        EXPECT_EQ(tbt::nearest_pc_colour(p->cell(26, c).bg), 1) << "col " << c;
    }
    EXPECT_TRUE(p->cell(26, len + 1).bg_default) << "the line ends with the message";
    EXPECT_TRUE(p->cell(27, 1).bg_default) << "the shell goes on in its own colours";
    EXPECT_EQ(p->cursor(), std::make_pair(27, 1));
    std::ifstream log(folder_ + "/tbrl-!!!.err");
    EXPECT_TRUE(log.good()) << "no error log";
}

TEST_F(ConsoleInPty, FatalReportGoesToStderrAfterRestoring) {
    auto p = start("fatal", true);
    ASSERT_TRUE(p->wait_for([](const PtyProgram& s) { return s.row_text(1).find("fatal") == 0; }));
    p->write(" ");
    auto st = p->wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->code, 1);
    EXPECT_FALSE(p->altscreen());
    EXPECT_EQ(p->stderr_output(), "timbral: the error log could not be written\n");
}

TEST_F(ConsoleInPty, GraphicsThenTheSameTextAgain) {
    auto p = start("graphics");
    auto text_shown = [](const PtyProgram& s) { return s.row_text(2).find("Текст на странице") == 2; };
    ASSERT_TRUE(p->wait_for(text_shown));
    tbt::PtyCell before = p->cell(2, 3);
    EXPECT_EQ(tbt::nearest_pc_colour(before.fg), 15);
    EXPECT_EQ(tbt::nearest_pc_colour(before.bg), 4);
    p->write(" ");
    ASSERT_TRUE(wait_result(*p, "graphics\n"));
    EXPECT_NE(result().find("high yes\n"), std::string::npos) << "xterm-256color can show the 640x350 mode";
    ASSERT_TRUE(p->wait_for([&](const PtyProgram& s) { return !text_shown(s); }))
        << "the text stayed over the graphics";
    p->write(" ");
    ASSERT_TRUE(wait_result(*p, "text\n"));
    ASSERT_TRUE(p->wait_for(text_shown));
    tbt::PtyCell after = p->cell(2, 3);
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.fg, before.fg);
    EXPECT_EQ(after.bg, before.bg);
    p->write(" ");
    ASSERT_TRUE(p->wait_exit().has_value());
}

// Eight colours cannot show the 640x350 mode legibly: setting it fails with
// error 5, and the 320x200 mode still works.
TEST_F(ConsoleInPty, NoHighModeOnEightColours) {
    auto p = start("graphics", false, "linux");
    ASSERT_TRUE(p->wait_for([](const PtyProgram& s) { return s.row_text(2).find("Текст") == 2; }));
    p->write(" ");
    ASSERT_TRUE(wait_result(*p, "graphics\n"));
    EXPECT_NE(result().find("high no 5\n"), std::string::npos) << result();
    p->write("  ");
    ASSERT_TRUE(p->wait_exit().has_value());
}

}  // namespace
