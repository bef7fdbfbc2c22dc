// Raw keyboard input for `qorel tv -i`: the terminal goes into raw mode for
// the life of a RawTerminal and is restored on exit, also after a signal.
#ifndef QOREL_TOOL_TERMINAL_H
#define QOREL_TOOL_TERMINAL_H

#include <string>

namespace qt {

enum class Key { Up, Down, Left, Right, Enter, Back, PageUp, PageDown, Home, End, Quit, Other };

class RawTerminal {
 public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal &) = delete;
  RawTerminal &operator=(const RawTerminal &) = delete;
  bool ok() const { return ok_; }
  // Waits for one key; Quit also at the end of input.
  Key read_key();

 private:
  bool ok_ = false;
};

// Name of the catalogue action a key stands for, or "" (Quit, Other).
std::string key_action(Key key);

}  // namespace qt

#endif
