#include "console/line_editor.h"

#include "console/keys.h"

namespace tb {

LineEditor::Result LineEditor::type(unsigned char ch) {
    switch (ch) {
        case 13: return Result::Done;
        case 8:
            if (pos_ == 0) return Result::Beep;
            buf_.erase(--pos_, 1);
            return Result::Changed;
        case 27: clear(); return Result::Changed;
        default: break;
    }
    if ((ch < 32 && ch != 0) || buf_.size() >= room_) return Result::Beep;
    buf_.insert(pos_++, 1, static_cast<char>(ch));
    return Result::Changed;
}

LineEditor::Result LineEditor::key(unsigned char code) {
    switch (code) {
        case scan::kLeft:
            if (pos_ > 0) --pos_;
            break;
        case scan::kRight:
            if (pos_ < buf_.size()) ++pos_;
            break;
        case scan::kHome: pos_ = 0; break;
        case scan::kEnd: pos_ = buf_.size(); break;
        case scan::kDel:
            if (pos_ >= buf_.size()) return Result::Beep;
            buf_.erase(pos_, 1);
            break;
        default: return Result::Beep;
    }
    return Result::Changed;
}

void LineEditor::clear() {
    buf_.clear();
    pos_ = 0;
}

}  // namespace tb
