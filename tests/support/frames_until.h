// Test helper: steps frames of the frame loop until a condition holds or real time runs out.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/frame_loop.h"

/// Steps frames until cond holds (network replies take real time); false after ms real milliseconds.
inline bool FramesUntil(const std::function<bool()>& cond, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    engine::FrameLoop::Step(1.0f / 60);
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return cond();
}
