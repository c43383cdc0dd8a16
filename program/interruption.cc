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

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

InterruptFlag* caught = nullptr;  // the flag of the one CatchInterrupts alive

#if defined(_WIN32)
std::atomic<bool> catching_ended{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (caught != nullptr) caught->Raise(SIGINT);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;  // the run stops by itself
  // The console is closing (or the user logging off): Windows ends the
  // process when this returns, so give the run the few seconds that Windows
  // allows to remove its new files, or to finish its commit.
  for (int waited = 0; waited < 45 && !catching_ended.load(); ++waited) Sleep(100);
  return TRUE;
}
#else
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnSignal(int signal) {
  if (caught != nullptr) caught->Raise(signal);
}
#endif

}  // namespace

Status InterruptFlag::Disarm() {
  int before = 0;
  if (state_.compare_exchange_strong(before, kDisarmed) || before == kDisarmed) return Status::Ok();
  return InterruptedBy(before);  // it came first: the flag stays raised
}

Status InterruptFlag::Check() const {
  const int came = signal();
  return came != 0 ? InterruptedBy(came) : Status::Ok();
}

CatchInterrupts::CatchInterrupts(InterruptFlag* flag) {
  caught = flag;
#if defined(_WIN32)
  catching_ended.store(false);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  // Without SA_RESTART, a write that blocks (a report into a full pipe) returns
  // at once, and the run sees the flag.
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kCaught) sigaction(signal, &action, nullptr);
#endif
}

CatchInterrupts::~CatchInterrupts() {
#if defined(_WIN32)
  catching_ended.store(true);
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
  for (int signal : kCaught) std::signal(signal, SIG_DFL);
#endif
  caught = nullptr;
}

const char* InterruptName(int signal) {
#if defined(_WIN32)
  (void)signal;
  return "Ctrl-C";
#else
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "SIGINT";
  }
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
