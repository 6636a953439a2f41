// Whole-program runs on the headless console, and golden screens.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/headless/headless.h"

namespace tbt {

// A fresh empty folder under the build tree for one test; removed by the next run.
std::string temp_folder(const std::string& name);

// A fresh folder holding the built help, reference and lecture files, for a
// whole-program run that must not touch the build folder.
std::string program_folder(const std::string& name);

// The two keys that take a run past the title and the credits box.
void skip_intro(tb::HeadlessConsole& con);
// The key that ends the closing screen. It arrives once the flourish is drawn:
// a key that comes during the drawing is taken by its pauses.
void pass_closing(tb::HeadlessConsole& con);

struct RunResult {
    int status = -1;          // exit status; -1 when the script ran out of keys first
    bool script_ran_out = false;
    std::string log;          // contents of "tbrl-!!!.err" (CP866), "" when none
    std::vector<std::vector<std::string>> jobs;
    std::vector<std::string> final_messages;
    std::vector<std::string> fatal_reports;
    int beeps = 0;
};

// Runs the program on con (script already set) in con's folder.
RunResult run_program(tb::HeadlessConsole& con, const std::string& folder);

// A readable dump of one text page: 25 rows of glyphs, then 25 rows of colours
// (two hex digits per cell, text colour then background).
std::string screen_dump(const tb::Console& con, int page = 0);

// Compares page 0 with tests/golden/NAME.txt. TB_UPDATE_GOLDEN=1 writes the file;
// on a difference the actual dump goes to build/golden-actual/NAME.txt.
::testing::AssertionResult matches_golden(const tb::Console& con, const std::string& name, int page = 0);

// Row text of page 0 as UTF-8, for readable assertions.
std::string row_utf8(const tb::Console& con, int row, int page = 0);
// The UTF-8 text of columns [col, col+len) of a row.
std::string cells_utf8(const tb::Console& con, int row, int col, int len, int page = 0);

// UTF-8 literal to CP866 for test inputs.
std::string cp(const std::string& utf8);

}  // namespace tbt
