// Signals of the terminal backend. A resize (or a return from suspension) is noted through a self-pipe that
// the waits watch; an ending signal (INT, TERM, HUP, QUIT) puts the terminal
// back at once, from the handler, and ends the process by that signal.
#pragma once

#include <termios.h>

#include <string>

namespace tb::sig {

// Installs the handlers (before curses, so that it keeps its hands off them).
bool install(std::string& why);
void uninstall();
// Readable when a resize is waiting to be noticed.
int wake_fd();
// Empties the self-pipe; true when the terminal was resized since last time.
bool take_resize();

// What an ending signal writes to the terminal, and the terminal modes it
// restores. Kept ready in advance: a handler may not build anything.
void arm_restore(const std::string& bytes, const termios& modes);
void disarm_restore();
// The same restoring, for the last ways out outside a handler (std::terminate).
void restore_now();

}  // namespace tb::sig
