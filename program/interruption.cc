#include "program/interruption.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace rgb565pack {
namespace {

static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

InterruptFlag* caught = nullptr;  // the flag of the one CatchInterrupts alive

#if defined(_WIN32)
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (caught != nullptr) caught->Raise(SIGINT);
  return TRUE;  // handled: the run stops at its next row
}
#else
void OnSignal(int signal) {
  if (caught != nullptr) caught->Raise(signal);
}
#endif

}  // namespace

CatchInterrupts::CatchInterrupts(InterruptFlag* flag) {
  caught = flag;
#if defined(_WIN32)
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  // Without SA_RESTART, a write that blocks (a report into a full pipe) returns
  // at once, and the run sees the flag.
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
#endif
}

CatchInterrupts::~CatchInterrupts() {
#if defined(_WIN32)
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, SIG_DFL);
#endif
  caught = nullptr;
}

const char* InterruptName(int signal) {
#if defined(_WIN32)
  (void)signal;
  return "Ctrl-C";
#else
  return signal == SIGTERM ? "SIGTERM" : "SIGINT";
#endif
}

Status InterruptedBy(int signal) {
  return Status::Interrupted(std::string("interrupted by ") + InterruptName(signal));
}

void EndAsInterrupted(int signal) {
#if defined(_WIN32)
  (void)signal;
  std::exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
#else
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);  // only if the signal was blocked
#endif
}

}  // namespace rgb565pack
