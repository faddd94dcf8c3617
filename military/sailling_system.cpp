// The sailing trade lines.
#include "military/sailling_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "core/record_mend.h"
#include "engine/log.h"

namespace sail {

namespace {

// Casts toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN becomes 0 and values at or beyond the
// bounds saturate, because a plain cast is undefined for them. The bounds are the last floats
// inside ±2^63, so whatever reaches the cast fits.
int64_t Truncate(float v) {
  if (!(v == v)) return 0;
  if (v >= 9.2233715e18f) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233715e18f) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

}  // namespace

// The factor jumps at each multiple of ten: level 9 gives 9 × 1 = 9, level 10 gives 10 × 2 = 20
// and level 25 gives 25 × 3 = 75. The product is formed in 64 bits, so it cannot overflow before
// the clamp.
int32_t LevelFactor(int32_t level) {
  const int64_t f = static_cast<int64_t>(level / 10) + 1;
  const int64_t n = static_cast<int64_t>(level) * f;
  return static_cast<int32_t>(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Scales whatever the line holds at the moment, so a second call would apply the factor twice.
// Call it only on fresh base values, as Init does.
void CalculateLevelFix(SailData& line) {
  const int32_t n = LevelFactor(line.level);
  line.income = line.income * n;
  line.cost = line.cost * n;
}

// Needs line.id and line.level set beforehand. The catalogue's values are copied into the line
// before scaling, so the shared assets stay at level 1.
void Init(SailData& line) {
  const SaillingSystem* s = SaillingSystem::InstanceIfAny();
  const Res* income = s != nullptr ? s->GetBaseIncome(line.id) : nullptr;
  const Res* cost = s != nullptr ? s->GetBaseCost(line.id) : nullptr;
  line.income = income != nullptr ? *income : Res();
  line.cost = cost != nullptr ? *cost : Res();
  CalculateLevelFix(line);
}

void OnUpgrade(SailData& line, int32_t levels) {
  int32_t level;
  // An overflowing sum ends at the largest level when levels were added and at 0 when they were
  // taken away.
  if (__builtin_add_overflow(line.level, levels, &level)) level = levels > 0 ? std::numeric_limits<int32_t>::max() : 0;
  line.level = level;
  Init(line);  // from the base values: the scaled ones are not scaled again
}

// The sail share reduces only the yield: the cost is charged by the stock alone, even when sail is
// short.
void OnPass(SailData& line, float effective) {
  // A line whose goods name no asset has nothing to pay or yield.
  if (line.cost.resID.empty() || line.income.resID.empty()) return;
  const int64_t stock = PlayerInfo::GetRes(line.cost.resID);
  int64_t paid = 0;
  float share = 0;
  // A line that costs 0 lands here with any stock from 0 up and gets the full share, so the
  // division below never has a zero divisor.
  if (stock >= line.cost.amount) {
    paid = line.cost.amount;
    line.currentCost = line.cost;
    share = 1;
  } else if (stock > 0) {
    paid = stock;
    line.currentCost = Res(line.cost.resID, stock);
    // With 25 in stock against a cost of 100, the line pays 25 and works at a share of 0.25.
    share = static_cast<float>(stock) / static_cast<float>(line.cost.amount);
  } else {
    line.currentCost = Res(line.cost.resID, 0);  // nothing was paid this pass
  }
  if (paid > 0) PlayerInfo::MinusRes(line.cost.resID, paid);
  // Booked even when nothing was paid, so the resource still appears in the balance, with a flow
  // of 0.
  if (SaillingSystem* s = SaillingSystem::InstanceIfAny()) s->AddBlance(line.cost.resID, -paid);
  OnProduction(line, share, effective);
}

void OnProduction(SailData& line, float paidShare, float effective) {
  // An income of 30 at a paid share of 0.25 and a sail share of 0.5 makes 3.75, which is credited
  // as 3.
  const int64_t yield = Truncate(static_cast<float>(line.income.amount) * paidShare * effective);
  line.currentIncome = Res(line.income.resID, yield);
  PlayerInfo::AddRes(line.income.resID, yield);
  if (SaillingSystem* s = SaillingSystem::InstanceIfAny()) s->AddBlance(line.income.resID, yield);
}

}  // namespace sail

void SaillingSystem::Awake() {
  MonoSingleton<SaillingSystem>::Awake();
  Load();
}

void SaillingSystem::Start() {
  // Both subscriptions name this object as owner, which is the key OnDestroy uses to remove them.
  // The handlers capture the object, so they must not outlive it.
  if (GameTime* t = GameTime::InstanceIfAny())
    t->OnPassEnd.Subscribe(PassEndPhase::Sailing, [this](PlayerInfo*) { OnPass(); }, this);
  if (PlayerInfo* p = PlayerInfo::InstanceIfAny()) p->OnPassClosed.Subscribe([this] { Refresh(); }, this);
}

void SaillingSystem::OnDestroy() {
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnPassEnd.UnsubscribeOwner(this);
  if (PlayerInfo* p = PlayerInfo::InstanceIfAny()) p->OnPassClosed.UnsubscribeOwner(this);
}

void SaillingSystem::Load() {
  sailResAssets.clear();
  landAsset.clear();
  // Each folder has its own try block, so a failure in the sails still lets the lands load. Where
  // an id repeats, the first record stays.
  try {
    for (SailResAsset& a : sailingdata::LoadSails()) {
      if (sailResAssets.contains(a.id)) continue;
      // The id is copied out first, because the insert moves the record that holds it.
      const std::string id = a.id;
      sailResAssets.insert(id, std::move(a));
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string("航线资源无法读取: ") + e.what());
  }
  try {
    for (LandAsset& a : sailingdata::LoadLands()) {
      if (landAsset.contains(a.id)) continue;
      const std::string id = a.id;
      landAsset.insert(id, std::move(a));
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string("大陆资源无法读取: ") + e.what());
  }
}

std::vector<SailData>& SaillingSystem::sailDatas() { return GameData::I().sailDatas; }

void SaillingSystem::OnPass() {
  // This sail does not help the lines below: they run on the share set by the last Refresh, and
  // the new sail counts at the next one.
  AddSail(fleetSail);
  // Lines run in stored order on one stock, so earlier lines are paid for first and their yield
  // can already feed later ones.
  for (SailData& line : sailDatas()) sail::OnPass(line, effectives);
  // The windows hear of the pass once its lines have run, so they show this pass's figures.
  OnSailPass.Invoke();
}

void SaillingSystem::Refresh() {
  sailResBlance.clear();
  CalculateAllSailNeed();
  // No need (no line, or lines that need no sail) gives a share of 0, never 0 ÷ 0.
  effectives = sailNeeds > 0 ? std::min(static_cast<float>(currentSail) / static_cast<float>(sailNeeds), 1.0f) : 0.0f;
  // The total is kept in sail before the counter starts again from 0 for the next pass.
  sail = currentSail;
  currentSail = 0;
  sailNeeds = 0;
}

void SaillingSystem::AddSail(int32_t amount) {
  if (__builtin_add_overflow(currentSail, amount, &currentSail)) currentSail = std::numeric_limits<int32_t>::max();
}

// Costs arrive negative and yields positive, so a resource that one line spends and another makes
// shows the difference: -30 and +50 leave 20.
void SaillingSystem::AddBlance(const std::string& resId, int64_t v) {
  int64_t& slot = sailResBlance[resId];
  if (__builtin_add_overflow(slot, v, &slot)) slot = v > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

const Res* SaillingSystem::GetBaseIncome(const std::string& id) const {
  const SailResAsset* a = sailResAssets.find(id);
  return a != nullptr ? &a->income : nullptr;
}

const Res* SaillingSystem::GetBaseCost(const std::string& id) const {
  const SailResAsset* a = sailResAssets.find(id);
  return a != nullptr ? &a->cost : nullptr;
}

void SaillingSystem::CalculateAllSailNeed() {
  int64_t sum = 0;
  // A negative need counts as 0 and so cannot lower the need of other lines: 5, -3 and 7 sum to
  // 12.
  for (const SailData& line : sailDatas()) sum += std::max<int32_t>(line.sailCost, 0);
  sailNeeds = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

void SaillingSystem::InitAllSailDatas() {
  for (SailData& line : sailDatas()) sail::Init(line);
}

void SaillingSystem::DiscoverLands() {
  GameData& g = GameData::I();
  for (const auto& [id, land] : landAsset) {
    // Relies on the ages being numbered in their order of progress.
    if (static_cast<int32_t>(land.discoverAge) > static_cast<int32_t>(g.currentAge)) continue;
    if (std::find(g.discoveredLandId.begin(), g.discoveredLandId.end(), id) == g.discoveredLandId.end())
      g.discoveredLandId.push_back(id);
  }
}

// Nothing is stored until the asset, the age and the duplicate check have all passed.
bool SaillingSystem::StartLine(const std::string& sailResId, std::string& why) {
  const SailResAsset* a = sailResAssets.find(sailResId);
  if (a == nullptr) {
    why = "航线资源缺失";
    return false;
  }
  if (static_cast<int32_t>(a->unlockAge) > static_cast<int32_t>(GameData::I().currentAge)) {
    why = "时代未到, 无法开辟该航线";
    return false;
  }
  for (const SailData& line : sailDatas()) {
    if (line.id == sailResId) {
      why = "该航线已经开辟";
      return false;
    }
  }
  SailData line;
  line.id = sailResId;
  line.level = 1;
  line.sailCost = a->sailNeed;
  // Must follow the id and level, since Init looks the asset up by one and scales by the other.
  sail::Init(line);
  sailDatas().push_back(std::move(line));
  why.clear();
  return true;
}

namespace {
// A loaded record keeps only the lands the catalogue knows.
const bool kIdCheck = recordmend::RegisterIdCheck(recordmend::kLandIds, "lands", [](GameData& d) {
  const SaillingSystem* sail = SaillingSystem::InstanceIfAny();
  // Without a loaded catalogue every land would look unknown and be dropped, so the record is left
  // alone.
  if (sail == nullptr || sail->landAsset.empty()) return;
  recordmend::WarnDropped("discoveredLandId", recordmend::DropUnknownAndRepeated(d.discoveredLandId, [&](const std::string& id) {
                            return sail->landAsset.contains(id);
                          }));
});
}  // namespace
