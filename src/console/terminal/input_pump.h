// The terminal's keyboard side: bytes read from the terminal become keys, and
// every wait (for a key, for a pause step) blocks in poll() on the terminal
// and on the signal pipe, so an idle program takes no processor time. What
// the waits meet besides keys, a new size, a hang-up or a terminal that takes
// output again, goes to the presenter and the session.
#pragma once

#include <array>
#include <deque>
#include <optional>

#include "console/keys.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/display.h"
#include "console/terminal/input.h"
#include "console/terminal/presenter.h"
#include "console/terminal/session.h"

namespace tb {

class InputPump {
public:
    InputPump(Presenter& presenter, Session& session) : presenter_(presenter), session_(session) {}

    // The description's key strings and the character set of typed bytes.
    void take_keys(const Capabilities& caps);
    // A device-attributes query: the one sure sign of sixel graphics. It is
    // sent at set-up and its answer taken when it is first needed, so that the
    // program gets on with its start while the answer travels.
    void ask_sixel(Display& display);
    // The query was sent and its answer not yet taken.
    bool answer_pending() const { return asked_ && !answered_; }
    // Whether the answer names sixel graphics, awaited until 25 ms after the
    // query (a terminal that does not answer: no). Keys typed before it are
    // kept. Once taken, the same answer.
    bool sixel_answer();

    // The next key; without wait, none when none came (and a frame of an
    // animation is shown). A character CP866 cannot hold, a paste that lost
    // some of what it held, or a key behind the size notice beeps.
    std::optional<RawKey> read(bool wait);
    // Until the monotonic clock reaches t; a new size is taken meanwhile.
    void sleep_until(double t);

private:
    bool pump(int timeout_ms);
    std::optional<RawKey> take_event();

    Presenter& presenter_;
    Session& session_;
    InputDecoder dec_;
    std::deque<InputEvent> early_;  // what came with the answer to the attributes query
    double held_since_ = 0;
    // The attributes query: when it went out, and its answer once taken.
    bool asked_ = false, answered_ = false, sixel_ = false;
    double asked_at_ = 0;
    // What a read brings; kept here rather than on the stack, which would
    // grow by its size under every wait for a key.
    std::array<char, 4096> in_{};
};

}  // namespace tb
