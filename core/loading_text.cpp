// The loading screen's text and progress.
#include "core/loading_text.h"

#include <cmath>

// Drives the loading screen: each detail line moves the progress on by one step, which redraws the
// percentage, the bar and at intervals the tip. Elements that are not attached are skipped, while
// the counters still move.
void LoadingDeltialText::SetDetial(const std::string& line) {
  lastLine_ = line;
  if (loadingDetial != nullptr) loadingDetial->text = line;
  SetCurrentProgress(currentProgress + 1);
}

std::string LoadingDeltialText::PercentText() const {
  float fraction = totalProgress > 0 ? static_cast<float>(currentProgress) / static_cast<float>(totalProgress) : 1.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  return std::to_string(static_cast<int>(std::nearbyint(fraction * 100.0f))) + "%";
}

void LoadingDeltialText::SetCurrentProgress(int v) {
  // Tests the progress before it is updated: with an interval of 3, leaving 0, 3 or 6 draws a tip.
  if (interval != 0 && currentProgress % interval == 0 && !tipStrs.empty() && tips != nullptr) {
    tips->text = tipStrs[static_cast<size_t>(tipRng_.Range(0, static_cast<int>(tipStrs.size())))];
  }
  currentProgress = v;
  float fraction = totalProgress > 0 ? static_cast<float>(v) / static_cast<float>(totalProgress) : 1.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  if (progressText != nullptr) progressText->text = PercentText();
  if (progress != nullptr) progress->fillAmount = fraction;
}
