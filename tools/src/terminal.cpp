/*
 * Switches the terminal on standard input to raw mode and turns the bytes it sends into keys and
 * action names. The constructor saves the old settings and registers an exit hook and signal
 * handlers; these and the destructor share one restore routine, guarded by a flag. Reading a key
 * blocks for its first byte, then follows an escape sequence under short timeouts.
 */
#include "terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace qt {

namespace {

struct termios g_saved;
// Set only once g_saved is filled and raw mode is on, so restore() does nothing before that or
// when called a second time.
volatile sig_atomic_t g_raw = 0;

void restore() {
  if (g_raw) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    g_raw = 0;
  }
}

void on_signal(int sig) {
  restore();
  // With the default action back, raising the signal again ends the process by that signal, so the
  // parent sees the real cause.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// One byte of input, or -1 at the end of input or when nothing arrives
// within `wait_ms` (a negative wait blocks).
int next_byte(int wait_ms) {
  if (wait_ms >= 0) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return -1;
  }
  unsigned char c;
  // c is unsigned, so byte 0xFF returns 255 and can't be mistaken for -1.
  return read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

Key csi_key() {
  int c = next_byte(50);
  switch (c) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    default:
      break;
  }
  if (c < '0' || c > '9') return Key::Other;
  // Digit keys end in '~': Escape, '[', '5', '~' arrives here with c = '5' and gives PageUp.
  int tilde = next_byte(50);
  if (tilde != '~') return Key::Other;
  switch (c) {
    case '1':
    case '7':
      return Key::Home;
    case '4':
    case '8':
      return Key::End;
    case '5':
      return Key::PageUp;
    case '6':
      return Key::PageDown;
    default:
      return Key::Other;
  }
}

}  // namespace

RawTerminal::RawTerminal() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
  struct termios raw = g_saved;
  raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INPCK | ISTRIP | IXON));
  // ISIG stays on, so Ctrl-C still raises SIGINT and reaches on_signal.
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN));
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return;
  g_raw = 1;
  std::atexit(restore);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, on_signal);
  ok_ = true;
}

RawTerminal::~RawTerminal() {
  restore();
}

Key RawTerminal::read_key() {
  int c = next_byte(-1);
  switch (c) {
    case -1:
    case 'q':
    case 'Q':
      return Key::Quit;
    case '\r':
    case '\n':
      return Key::Enter;
    case 127:
    case 8:
      return Key::Back;
    case 27:
      break;
    default:
      return Key::Other;
  }
  int next = next_byte(50);
  if (next == -1) return Key::Back;  // Escape alone
  if (next == '[' || next == 'O') return csi_key();
  return Key::Other;
}

std::string key_action(Key key) {
  switch (key) {
    case Key::Up:
      return "nav_up";
    case Key::Down:
      return "nav_down";
    case Key::Left:
      return "nav_left";
    case Key::Right:
      return "nav_right";
    case Key::Enter:
      return "confirm";
    case Key::Back:
      return "back";
    case Key::PageUp:
      return "page_up";
    case Key::PageDown:
      return "page_down";
    case Key::Home:
      return "first";
    case Key::End:
      return "last";
    default:
      return "";
  }
}

}  // namespace qt
