// Tips at random intervals.
#include "progression/tips_control.h"

#include "shell/massage_window.h"

void TipsControl::Start() { StartCoroutine(Loop()); }

// A delay of 5 gives waits from 5 to 7.5 seconds.
float TipsControl::NextWait() { return rng.Range(delay, delay * 1.5f); }

void TipsControl::ShowTip() {
  if (alltips.empty()) return;
  // The exclusive upper bound keeps the index valid: three tips give 0 to 2.
  const std::string tip = "提示：" + alltips[static_cast<size_t>(rng.Range(0, static_cast<int>(alltips.size())))];
  lastTip = tip;
  MassageWindow* window = massage != nullptr ? massage : MassageWindow::InstanceIfAny();
  if (window != nullptr) window->ShowMessageUp(tip);
}

engine::Routine TipsControl::Loop() {
  for (;;) {
    // Waits first, so no tip appears at the start; every round draws a new wait.
    co_await engine::WaitForSeconds(NextWait());
    ShowTip();
  }
}
