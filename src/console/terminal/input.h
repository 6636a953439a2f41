// Terminal bytes to keys. Pure: it sees only the bytes it is fed and never reads
// a clock; the caller says when the short wait after an incomplete sequence is
// over (expire), which is how a lone Esc is told from the start of a sequence.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"

namespace tb {

// The PC scan code of Alt with this key (Alt+F is 33), or unused_scan::kAlt.
std::uint8_t alt_scan(char32_t c);

// Keys and typed text stay apart: a Key is a control key (Enter, Esc,
// Backspace, Tab, Ctrl+letter: a code below 32) or an extended key; Text is
// a printable character and never has a control code.
struct InputEvent {
    enum Kind : std::uint8_t {
        Key,         // key: a control key (its code) or an extended key (PC scan code)
        Text,        // key: a typed or pasted printable character (CP866, 32..255 but 127)
        Unmappable,  // a typed character CP866 cannot hold (cp; kNoChar for bad UTF-8)
        Attributes,  // the terminal's answer to a device-attributes query
        Dropped,     // the end of a paste that lost more than its line ends: one beep
    } kind = Key;
    RawKey key{RawKey::Char, 0};
    char32_t cp = 0;
    bool sixel = false;  // Attributes: the terminal draws sixel graphics
    bool operator==(const InputEvent&) const = default;
};

class InputDecoder {
public:
    InputDecoder();

    // A sequence the terminal's description gives for a key; it wins over the
    // built-in table. Only sequences that start with Esc are taken.
    void add_sequence(std::string_view seq, RawKey key);
    // The terminal's set has one byte a character: from 0x80 on, byte b is
    // code point upper[b - 0x80] (0: none). Without this the bytes are UTF-8.
    void set_single_byte(const std::array<char32_t, 128>& upper);

    void feed(std::string_view bytes);
    // Bytes are held: the start of a sequence, of a UTF-8 character or of the
    // end of a paste. The caller waits a little for the rest, then calls expire.
    bool pending() const { return !held_.empty(); }
    // No more bytes are coming for what is held: a lone Esc is the Esc key, the
    // rest goes out as typed.
    void expire();
    std::optional<InputEvent> next();
    bool in_paste() const { return paste_; }
    // No byte came for a while (the caller's kPasteQuiet): a paste whose end
    // never came is over, and sequences are keys again.
    void quiet();

    // The longest control sequence taken as one; a longer one is dropped.
    static constexpr std::size_t kMaxSequence = 64;
    // The most a paste takes; past it the bytes are read as typed keys again.
    static constexpr std::size_t kMaxPaste = 64 * 1024;

private:
    enum class Step { Done, NeedMore };
    void decode(bool final);
    Step escape(std::string_view s, std::size_t& used, bool final);
    Step control_sequence(std::string_view s, std::size_t& used);
    Step string_sequence(std::string_view s, std::size_t& used);
    struct Typed {
        int code = -1;       // CP866; -1: CP866 cannot hold it
        char32_t cp = 0;     // the code point (kNoChar: not a character)
    };
    Step character(std::string_view s, std::size_t& used, bool final, Typed& t);
    Step text(std::string_view s, std::size_t& used, bool final);
    Step pasted(std::string_view s, std::size_t& used, bool final);
    void end_paste();
    void finish_csi(std::string_view params, char final_byte, std::string_view whole);
    void lookup(std::string_view seq, std::string_view normal);
    bool alt(std::string_view s, std::size_t& used);
    void key(RawKey k) { out_.push_back({InputEvent::Key, k, 0, false}); }
    void chr(std::uint8_t c);

    // Sorted by sequence: one run of memory searched by halves at every key.
    std::vector<std::pair<std::string, RawKey>> seqs_;
    void add(std::string_view seq, RawKey k, bool replace);
    const RawKey* find(std::string_view seq) const;
    bool single_byte_ = false;
    std::array<char32_t, 128> upper_{};
    std::string held_;
    // Events not yet taken, from out_next_ on; one buffer used again once
    // all are taken, not a new block every few events.
    std::vector<InputEvent> out_;
    std::size_t out_next_ = 0;
    // A paste is text: nothing in it acts as a key. Its first line break ends
    // what is taken (every field is one line); control characters are dropped.
    bool paste_ = false;
    std::size_t pasted_ = 0;   // bytes taken since the paste began
    bool paste_line_ended_ = false;
    bool paste_lost_ = false;  // something other than a line end was dropped
    bool after_cr_ = false;    // a LF right after a CR is the same line end
    bool skipping_ = false;    // inside an over-long sequence: drop to its end
    bool skip_string_ = false; // inside an over-long report: drop to its terminator
};

}  // namespace tb
