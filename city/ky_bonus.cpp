// The civilisation's bonuses in use.
#include "city/ky_bonus.h"

#include "engine/process_state.h"

namespace {
/// No civilisation in this program: no building has a bonus.
class NoBonus : public KyBonus {
 public:
  float Rate(FixType, const std::string&) const override { return 1.0f; }
  bool Has(const std::string&) const override { return false; }
  std::string Texts(const std::string&) const override { return ""; }
};

const NoBonus gNoBonus;
// Constant-initialised, so a registration made by another file's start-up initialiser is not
// overwritten later.
const KyBonus* gDefault = nullptr;

const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the civilisation event",
                                          [] { KyBonus::OnSet().Clear(); });
}  // namespace

// Chosen anew on each call, so a reference taken before SetDefault may still be the one without
// bonuses.
const KyBonus& KyBonus::Current() { return gDefault != nullptr ? *gDefault : gNoBonus; }

// Keeps only the pointer, so the object must outlive its use here. A later call replaces it, and
// null brings back the rate of 1.
bool KyBonus::SetDefault(const KyBonus* bonus) {
  gDefault = bonus;
  return true;
}

engine::Event<>& KyBonus::OnSet() {
  static engine::Event<> event;
  return event;
}
