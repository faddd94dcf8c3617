// The discovery chance of a technology, its effects and their descriptions.
#include "progression/technology.h"

#include <algorithm>

#include "city/building_info.h"
#include "city/city_math.h"
#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/player_info.h"
#include "progression/technology_system.h"
#include "shell/localization.h"

// ---- the discovery condition ----

int32_t ResourcesCheck::Threshold(const ProduceOf& produced) {
  // Each resource adds ratio × chance × 0.25, rounded, and the bonuses are then averaged. Example:
  // chance 20, need 10, produced 45: the ratio is 4, the bonus 4 × 20 × 0.25 = 20, and the result
  // 20 + 20 = 40. A blocked resource returns early, so addtionalChance keeps its previous value.
  int64_t sum = 0;
  for (const Res& r : resourceNeed) {
    const int64_t made = produced(r.resID);
    // Every needed resource must be produced strictly above its amount.
    if (made <= r.amount) return 0;
    // An amount of 0 (the data checker rejects it) is taken as 1: the ratio stays defined.
    const int64_t ratio = made / std::max<int64_t>(r.amount, 1);
    // The ratio comes from an integer division, so 19 made for a need of 10 counts as 1, not 1.9.
    const float scaled = static_cast<float>(citymath::SatMul(ratio, chance)) * 0.25f;
    sum = citymath::SatAdd(sum, citymath::RoundI64(scaled));
  }
  const auto n = static_cast<int64_t>(resourceNeed.size());
  // An empty need list must not divide by zero; its bonus is 0 and the threshold is the authored
  // chance alone.
  addtionalChance = n == 0 ? 0 : citymath::SatI32(sum / n);
  const int64_t total = static_cast<int64_t>(chance) + addtionalChance;
  // Far more production than needed falls back to 80: a sure discovery is kept for a total of 100.
  return total <= 100 ? static_cast<int32_t>(std::max<int64_t>(total, 0)) : 80;
}

// The roll is drawn only after the threshold proves positive, so a blocked check consumes no
// random number. With a threshold of 40, rolls 0 to 39 discover the technology.
bool ResourcesCheck::CheckUnlock() {
  const PlayerInfo* player = PlayerInfo::InstanceIfAny();
  if (player == nullptr) return false;
  const int32_t threshold = Threshold([player](const std::string& id) { return player->GetProduce(id); });
  if (threshold <= 0) return false;
  return TechnologySystem::DrawRoll() < threshold;
}

std::string ResourcesCheck::ToExcel() const {
  std::string out;
  for (size_t i = 0; i < resourceNeed.size(); ++i) {
    if (i > 0) out += ",";
    // The leading :: is needed: inside this member, plain ToExcel would find the member itself,
    // which takes no Res.
    out += ::ToExcel(resourceNeed[i]);
  }
  return out;
}

// ---- effects ----

void ProductFix::Append(TechnologySystem& system) { system.AppendResourcesFix(resID, rate); }

// A rate of 0.05 gives "5%".
std::string ProductFix::Rate() const { return FixedText(rate * 100.0f, 0) + "%"; }

std::string ProductFix::GetDes() const { return "提高 " + ResMgr::GetResName(resID) + "产量 " + Rate(); }

std::string ProductFix::ToExcel() const { return resID + ":" + FormatEx::FloatText(rate); }

std::string TroopAttributeFix::ToExcel() const { return std::string(ToString(type)) + ":" + FormatEx::FloatText(rate); }

std::string TechTroopFix::GetDes() const {
  std::string out;
  for (size_t i = 0; i < fix.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += "提高 " + Localization::GetStr(ToString(troopType)) + " " + Localization::GetStr(ToString(fix[i].type)) +
           " " + FormatEx::Format(fix[i].rate * 100.0f);
  }
  return out;
}

// ---- the technology ----

void Technology::Init(const TechnologySO& so) {
  techNanme = so.techNanme;
  techDes = so.techDes;
  neededTechName = so.neededTechName;
  cost = so.cost;
  level = so.level;
  techDiffcult = so.techDiffcult;
  age = so.age;
  // The condition and the effects are dropped before refilling, so a second Init on the same
  // object does not pile up effects.
  showCondition.reset();
  // Any other condition type leaves showCondition null, and Technology::CheckUnlock then returns
  // false each time.
  if (so.conditionType == TechConditionType::Resources) {
    auto check = std::make_unique<ResourcesCheck>();
    check->chance = so.resourcesCheck.chance;
    check->resourceNeed = so.resourcesCheck.resourceNeed;
    showCondition = std::move(check);
  }
  attributes.clear();
  for (const ProductFixSO& f : so.productFixes) {
    auto fix = std::make_unique<ProductFix>();
    fix->resID = f.resID;
    fix->rate = f.rate;
    attributes.push_back(std::move(fix));
  }
  for (const TroopAttributeFixSO& f : so.troopAttributeFixes) {
    auto fix = std::make_unique<TroopAttributeFix>();
    fix->type = f.type;
    fix->rate = f.rate;
    attributes.push_back(std::move(fix));
  }
}

// Product effects add to running sums in the system, so this must run once per technology between
// two clearings of those sums.
void Technology::Append(TechnologySystem& system) {
  for (const auto& a : attributes) a->Append(system);
}
