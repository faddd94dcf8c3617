// The notices in use.
#include "core/notice.h"

#include "engine/process_state.h"

namespace notice {
namespace {
QuietNotices gQuiet;
// The reset leaves this pointer alone, because the shell registers its notices only once.
Notices* gDefault = nullptr;
Notices* gInUse = nullptr;

const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the notices in use", [] { gInUse = nullptr; });
}  // namespace

Notices& Current() {
  if (gInUse != nullptr) return *gInUse;
  if (gDefault != nullptr) return *gDefault;
  return gQuiet;
}

// Only the pointer is kept, so the object must outlive its use here.
void Use(Notices* notices) { gInUse = notices; }

bool SetDefault(Notices* notices) {
  gDefault = notices;
  return true;
}

}  // namespace notice
