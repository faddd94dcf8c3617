// The loading screen: the detail line, the percentage, the fill bar and the tips.
#pragma once

#include <string>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/random.h"
#include "engine/ui.h"

class LoadingDeltialText : public MonoSingleton<LoadingDeltialText> {
 public:
  engine::Text* loadingDetial = nullptr;
  engine::Text* progressText = nullptr;
  engine::Image* progress = nullptr;
  engine::Text* tips = nullptr;
  std::vector<std::string> tipStrs;
  int totalProgress = 20;
  int first = 298;
  int currentProgress = 0;
  int interval = 3;

  /// Shows the line and advances the progress by one step.
  void SetDetial(const std::string& line);
  int CurrentProgress() const { return currentProgress; }
  void SetCurrentProgress(int v);
  void ChangeToFirst() { totalProgress = first; }
  /// The detail line last written (also when no text element is attached).
  const std::string& LastLine() const { return lastLine_; }
  std::string PercentText() const;

 private:
  std::string lastLine_;
  engine::Rng tipRng_{0x71b5};  // its own source: tips must not shift the game's draws
};
