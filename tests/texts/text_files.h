// Small record files for the text tests, and a program state as start-up sets it.
#pragma once

#include <fstream>
#include <string>

#include "program/state.h"
#include "shell/shell.h"

namespace tbt {

// The state as start-up leaves it before the title.
inline void ready_state(tb::State& s) { tb::init_state(s); }

// The 69 text bytes of a line: the text padded with blanks.
inline std::string text69(std::string t) {
    t.resize(69, ' ');
    return t;
}

// The text of record k in the fixture files.
inline std::string rec_text(int k) { return text69("record " + std::to_string(k)); }

// Records first..last of the fixture, each "record k" padded and ended by CR LF.
inline std::string records(int first, int last) {
    std::string out;
    for (int k = first; k <= last; ++k) out += rec_text(k) + "\r\n";
    return out;
}

inline void write_file(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

}  // namespace tbt
