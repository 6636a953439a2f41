// The title and the closing screen as sixel pixels in a real xterm on a virtual
// X server, looked at through screenshots. Runs where those programs are
// installed (scripts/deps.sh --tests).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console/graphics.h"
#include "support/program.h"

namespace {

bool have(const char* prog) {
    return std::system((std::string("command -v ") + prog + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& argv, const std::string& display) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        std::freopen("/dev/null", "w", stderr);
        ::execvp(a[0], a.data());
        _exit(127);
    }
    return pid;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

struct Shot {
    int w = 600, h = 400;
    std::vector<unsigned char> rgb;
    // Pixels inside the rectangle nearest to PC colour c, and not far from it:
    // sixel colours pass through per cent values and the terminal's scaling.
    int count(int x0, int y0, int x1, int y1, unsigned c) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
                int best = 1 << 30;
                unsigned best_c = 0;
                for (unsigned k : tb::kPcRgb) {
                    const int d = sq(p[0] - static_cast<int>(k >> 16)) + sq(p[1] - static_cast<int>(k >> 8 & 255)) +
                                  sq(p[2] - static_cast<int>(k & 255));
                    if (d < best) {
                        best = d;
                        best_c = k;
                    }
                }
                n += best_c == c && best < 3 * 40 * 40;
            }
        return n;
    }
    static int sq(int v) { return v * v; }
};

Shot screenshot(const std::string& display, const std::string& png) {
    Shot s;
    std::system(("DISPLAY=" + display + " import -window root -crop 600x400+0+0 " + png).c_str());
    FILE* f = ::popen(("convert " + png + " -depth 8 rgb:-").c_str(), "r");
    if (!f) return s;
    s.rgb.resize(600 * 400 * 3);
    const std::size_t got = std::fread(s.rgb.data(), 1, s.rgb.size(), f);
    ::pclose(f);
    if (got != s.rgb.size()) s.rgb.clear();
    return s;
}

void key(const std::string& display, const char* k) {
    std::system(("DISPLAY=" + display + " xdotool mousemove 200 200 key " + k).c_str());
}

void wait_s(double s) { std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(s * 1000))); }

TEST(TitleInXterm, SixelPixelsOfTheTitleAndTheClosingScreen) {
    for (const char* p : {"Xvfb", "xterm", "import", "convert", "xdotool"})
        if (!have(p)) GTEST_SKIP() << p << " is not installed (scripts/deps.sh --tests)";
    // A display number no other server holds (its lock file says so).
    int n = 150 + ::getpid() % 100;
    while (::access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) ++n;
    const std::string display = ":" + std::to_string(n);
    const std::string dir = tbt::program_folder("title-xterm");
    pid_t x = spawn({"Xvfb", display, "-screen", "0", "1000x800x24"}, "");
    wait_s(1.5);
    pid_t term =
        spawn({"xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm", "XTerm*numColorRegisters: 256",
               "-geometry", "80x25+0+0", "-fn", "-misc-fixed-medium-r-normal--14-130-75-75-c-70-iso10646-1", "-e", "sh",
               "-c", "cd '" + dir + "' && TERM=xterm-256color '" + std::string(TB_BUILD_DIR) + "/timbral'; sleep 60"},
              display);
    // Where the picture lands in the 560x350 window of 7x14 cells, 4:3 in 24 rows.
    const int left = 60, top = 0, w = 500, h = 350;
    Shot s;
    for (int i = 0; i < 40; ++i) {
        wait_s(1);
        s = screenshot(display, dir + "/sweep.png");
        if (!s.rgb.empty() && s.count(left, top + h * 9 / 10, left + w, top + h, 0xFF5555) > 20) break;
    }
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_GT(s.count(left, top + h * 9 / 10, left + w, top + h, 0xFF5555), 20) << "the prompt in light red";
    EXPECT_GT(s.count(left, top, left + w, top + h, 0x00AA00), 1000) << "the green grid";
    EXPECT_GT(s.count(left + w / 3, top + h * 4 / 10, left + w * 2 / 3, top + h * 5 / 10, 0xFFFF55), 500)
        << "the yellow ellipse";
    // A key ends the title, one the credits box; F10 leaves through the closing screen.
    key(display, "space");
    wait_s(1.5);
    key(display, "space");
    wait_s(1.5);
    key(display, "F10");
    wait_s(5);
    Shot c = screenshot(display, dir + "/closing.png");
    ASSERT_FALSE(c.rgb.empty());
    EXPECT_GT(c.count(left, top, left + w, top + h, 0xFF55FF), 200) << "the magenta flourish";
    EXPECT_EQ(c.count(left, top, left + w, top + h, 0x00AA00), 0) << "nothing of the title left";
    end(term);
    end(x);
}

}  // namespace
