// Interruption: the user's request to stop (Ctrl-C, SIGTERM, SIGHUP when the
// terminal closes, SIGQUIT; on Windows, Ctrl-C, Ctrl-Break and closing the
// console), turned into a flag that a run looks at between rows, so that it
// can stop cleanly: remove its new files and leave the old ones as they were.
// A run that is never interrupted pays one load of an atomic a row.
//
// At the commit point a run takes the flag out of play (Disarm): a request
// that came before it calls the commit off, and the run ends by the signal
// with the old files; one that comes after it is held, and the run finishes
// normally with the new files. So the way a run ends always tells which files
// are there.
//
// CatchInterrupts routes the signals into a flag while it lives; only one may
// live at a time, since a signal handler can reach nothing but a global.
// EndAsInterrupted then ends the process as the signal would have, so that a
// shell sees it (POSIX: the default action, raised again; Windows: status
// STATUS_CONTROL_C_EXIT). On Windows, closing the console ends the process
// as soon as the handler returns: the handler waits, a few seconds at most,
// for CatchInterrupts to end first.
#ifndef RGB565PACK_PROGRAM_INTERRUPTION_H_
#define RGB565PACK_PROGRAM_INTERRUPTION_H_

#include <atomic>

#include "files/status.h"

namespace rgb565pack {

class InterruptFlag {
 public:
  bool raised() const { return state_.load() > 0; }
  int signal() const { return raised() ? state_.load() : 0; }
  // Also for tests, which interrupt a run without a signal. The first request
  // is kept; none is taken once the flag is disarmed.
  void Raise(int signal) {
    int clear = 0;
    state_.compare_exchange_strong(clear, signal);
  }
  // Takes the flag out of play for good; gives InterruptedBy the signal that
  // came before, or Ok.
  Status Disarm();
  // InterruptedBy the signal when one came, else Ok: for a wait that the
  // user may end (a lock that another run holds).
  Status Check() const;

 private:
  static constexpr int kDisarmed = -1;
  std::atomic<int> state_{0};  // 0: nothing yet; a signal; or kDisarmed
};

class CatchInterrupts {
 public:
  explicit CatchInterrupts(InterruptFlag* flag);
  ~CatchInterrupts();
  CatchInterrupts(const CatchInterrupts&) = delete;
  CatchInterrupts& operator=(const CatchInterrupts&) = delete;
};

// The signal's name for messages: "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT",
// or "Ctrl-C".
const char* InterruptName(int signal);
// What a run that stopped for `signal` returns: "interrupted by SIGINT".
Status InterruptedBy(int signal);

[[noreturn]] void EndAsInterrupted(int signal);

}  // namespace rgb565pack

#endif  // RGB565PACK_PROGRAM_INTERRUPTION_H_
