#include "console/keyboard.h"

#include <algorithm>

#include "console/line_editor.h"

namespace tb {

[[gnu::hot]] void Keyboard::set_fkey(int n, std::string_view value) {
    if (n < 1 || n > 10 || value.size() > 15) failure_.raise(err::kIllegalCall);
    // Every list and field sets its keys again before each key it waits for.
    if (fkeys_[static_cast<std::size_t>(n)] == value) return;
    fkeys_[static_cast<std::size_t>(n)] = std::string(value);
    // Control codes among the values (Enter) are keys when they arrive; a
    // glyph at one never arrives as that code.
    fkey_codes_.reset();
    for (const std::string& v : fkeys_)
        for (char c : v)
            if (static_cast<unsigned char>(c) >= 32) fkey_codes_.set(static_cast<unsigned char>(c));
}

[[gnu::hot]] RawKey Keyboard::typed(const RawKey& k) const {
    if (k.kind == RawKey::Char && fkey_codes_.test(k.code)) return {RawKey::Ext, unused_scan::kGlyph};
    return k;
}

[[gnu::hot]] bool Keyboard::has_value(const RawKey& k) const {
    return k.kind == RawKey::Ext && k.code >= scan::kF1 && k.code <= scan::kF10 &&
           !fkeys_[static_cast<std::size_t>(k.code - scan::kF1 + 1)].empty();
}

// A function key with a value types it: its first character now, the rest
// on the following reads.
[[gnu::hot]] std::string Keyboard::key_from(const RawKey& k) {
    if (k.kind == RawKey::Char) return std::string(1, static_cast<char>(k.code));
    if (has_value(k)) {
        const std::string& v = fkeys_[static_cast<std::size_t>(k.code - scan::kF1 + 1)];
        pending_.insert(pending_.end(), v.begin() + 1, v.end());
        return std::string(1, v[0]);
    }
    return std::string{'\0', static_cast<char>(k.code)};
}

std::string Keyboard::poll_key() {
    if (!pending_.empty()) {
        std::string s(1, pending_.front());
        pending_.pop_front();
        return s;
    }
    auto k = source_.read_raw(false);
    return k ? key_from(typed(*k)) : std::string();
}

[[gnu::hot]] std::string Keyboard::wait_key() {
    if (!pending_.empty()) return poll_key();
    source_.present();
    for (;;) {
        auto k = source_.read_raw(true);
        if (k) return key_from(typed(*k));
    }
}

std::string Keyboard::input_line(std::size_t room, bool number) {
    if (number) screen_.print("? ");
    const int r0 = screen_.cur_row(), c0 = screen_.cur_col();
    const int width = kCols - c0 + 1;  // cells left on the row for the echo
    LineEditor ed(room);
    std::size_t shown = 0;  // cells the echo occupied last time

    auto redraw = [&] {
        screen_.locate(static_cast<float>(r0), static_cast<float>(c0));
        std::string s = ed.text();
        if (s.size() < shown) s.append(shown - s.size(), ' ');
        if (static_cast<int>(s.size()) > width) s.resize(static_cast<std::size_t>(width));
        screen_.print(s);
        shown = ed.text().size();
        screen_.locate(static_cast<float>(r0), static_cast<float>(std::min(kCols, c0 + static_cast<int>(ed.pos()))));
    };

    source_.cursor_shape(true);
    for (;;) {
        unsigned char ch;
        if (!pending_.empty()) {
            ch = static_cast<unsigned char>(pending_.front());
            pending_.pop_front();
        } else {
            source_.present();
            auto k = source_.read_raw(true);
            if (!k) continue;
            k = typed(*k);
            if (k->kind == RawKey::Ext && has_value(*k)) {
                // A function key acts as in an empty field: what was typed goes.
                ed.clear();
                redraw();
                ch = static_cast<unsigned char>(key_from(*k)[0]);
            } else if (k->kind == RawKey::Ext) {
                if (ed.key(k->code) == LineEditor::Result::Beep) source_.beep();
                redraw();
                continue;
            } else {
                ch = k->code;
            }
        }
        LineEditor::Result r = ed.type(ch);
        if (r == LineEditor::Result::Done) break;
        if (r == LineEditor::Result::Beep)
            source_.beep();
        else
            redraw();
    }
    source_.cursor_shape(false);
    screen_.locate(static_cast<float>(r0),
                   static_cast<float>(std::min(kCols, c0 + static_cast<int>(ed.text().size()))));
    return ed.text();
}

}  // namespace tb
