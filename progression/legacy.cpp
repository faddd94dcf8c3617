// The legacy's sale, bonuses, prices, counters and achievements.
#include "progression/legacy.h"

#include <algorithm>
#include <cmath>

#include "city/building.h"
#include "city/building_cmd.h"
#include "city/city_math.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "progression/age_manager.h"
#include "progression/charac_mgr.h"
#include "progression/daily_mission_mgr.h"
#include "progression/official_manager.h"
#include "progression/support_reward.h"
#include "shell/localization.h"
#include "shell/massage_window.h"
#include "shell/warning_window.h"

using citymath::SatAdd;
using citymath::SatI32;

namespace {

int32_t Add32(int32_t a, int64_t b) { return SatI32(SatAdd(a, b)); }

const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the legacy's events", [] {
  Legacy::OnAchievement().Clear();
  Legacy::OnReviewAccepted().Clear();
});

// Every level the player builds or upgrades counts for the legacy.
const bool kCountLevels =
    (citycmd::OnLevelsCounted().Subscribe([](int levels) { Legacy::AddBuildingAndUpgradeCount(levels); }), true);

/// Power raises the rank through the offices; without them in the scene the record keeps the power alone.
void AddPower(int amount) {
  if (OfficialManager* offices = OfficialManager::InstanceIfAny()) {
    offices->AddPower(amount);
    return;
  }
  OfficalData& off = GameData::I().officalData;
  off.power = Add32(off.power, amount);
}

void AddPrestige(int amount) {
  if (CharacMgr* officials = CharacMgr::InstanceIfAny()) {
    officials->AddPeisage(amount);
    return;
  }
  OfficalData& off = GameData::I().officalData;
  off.prestige = Add32(off.prestige, amount);
}

/// Sets the achievement's flag and announces it in the chat, once per record.
void Achieve(bool& flag, const char* title) {
  if (flag) return;
  flag = true;
  Legacy::OnAchievement().Invoke(title);
}

/// The one request for a review of the record, whichever counter asks first.
void AskForReview() {
  LegacyData& d = Legacy::data();
  if (d.askForReview) return;
  d.askForReview = true;
  if (WarningUI* box = WarningUI::InstanceIfAny())
    box->Show([] { Legacy::OnReviewAccepted().Invoke(); }, "喜欢的这款游戏的话可以给我们一个好评吗");
}

/// trunc(base ^ exponent) in single precision, saturated to the 64-bit range.
int64_t TruncPow(float base, float exponent) { return citymath::SatI64(std::trunc(citymath::FinitePow(base, exponent))); }

int ResourceAge(const std::string& resID) {
  if (AgeManager* ages = AgeManager::InstanceIfAny())
    if (const AgeType* age = ages->resourceAgeTypes.find(resID)) return static_cast<int>(*age);
  return static_cast<int>(AgeType::PrimitiveAge);
}

}  // namespace

void Legacy::Start() {
  if (GameSaver* saver = GameSaver::InstanceIfAny())
    saver->OnLoadDone.Subscribe(LoadDonePhase::LegacyRewards, [] { CheckRewardBuilding(); }, this);
}

void Legacy::OnDestroy() {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnLoadDone.UnsubscribeOwner(this);
}

LegacyData& Legacy::data() { return GameData::I().legacyData; }

// ---- legacy points ----

int64_t Legacy::legacyPoint() { return data().legacyPoint; }

void Legacy::AddLegacyPoint(int64_t amount) {
  if (amount > 0) data().legacyPoint = SatAdd(data().legacyPoint, amount);
}

bool Legacy::SpendLegacyPoint(int64_t amount) {
  LegacyData& d = data();
  if (amount < 0 || d.legacyPoint < amount) return false;
  d.legacyPoint -= amount;
  return true;
}

// ---- the sale ----

int32_t Legacy::PointsOfGdp(const BigInteger& gdp) {
  // Past the 32-bit range the base stays at its largest value rather than wrapping.
  const int32_t base = SatI32((gdp / BigInteger(1000)).ToInt64Saturated());
  if (base <= 0) return 0;
  return SatI32(std::trunc(std::pow(static_cast<float>(base), 0.89f)));
}

int32_t Legacy::SellThisKy() {
  const PlayerInfo* player = PlayerInfo::InstanceIfAny();
  lagecyResult = player != nullptr ? PointsOfGdp(player->lastGdp) : 0;
  return lagecyResult;
}

bool Legacy::OnSell() {
  // The points go with the first confirm; the scene change that follows ends this object.
  if (sold_) return false;
  sold_ = true;
  const int32_t points = std::max(0, lagecyResult);
  lagecyResult = 0;
  GameData& game = GameData::I();
  LegacyData& d = game.legacyData;
  // Everything below happens in memory and is written by the one save of the new world: a stop before it
  // leaves the old file, the old civilisation without the points; a stop after it, the new one with them.
  d.legacyPoint = SatAdd(d.legacyPoint, points);
  d.totalSource = SatAdd(d.totalSource, points);
  if (points > d.bestKy.legacy) {
    d.bestKy.legacy = points;
    d.bestKy.kyName = Localization::GetStr(ToString(game.kyType));
  }
  d.remakeTime = Add32(d.remakeTime, 1);
  // The old world's buildings leave their cells (what they pay back is replaced by the start money), so that
  // the new world's start buildings find the cells empty.
  for (Building* b : std::vector<Building*>(Building::allbuildings)) b->OnDestory();
  GameSaver* saver = GameSaver::Instance();
  saver->SellKY();  // the record reset but for the legacy, the offices started again
  saver->OnNewGameStart();  // the first age's unlocks, the technologies, the start buildings, the save
  engine::SceneManager::LoadSceneAsync(kStartScene);
  return true;
}

// ---- resource bonuses ----

ResourceFix Legacy::GetFix(const std::string& resID) {
  if (!GameData::IsBound()) return ResourceFix{};
  const ResourceFix* f = data().allresourceFixNew.find(resID);
  return f != nullptr ? *f : ResourceFix{};
}

void Legacy::SetFix(float fix, const std::string& type) {
  ResourceFix& f = data().allresourceFixNew[type];
  f.level = Add32(f.level, 1);
  f.fixAmount += fix;
}

int64_t Legacy::GetLegacyCost(const std::string& type) {
  const int32_t level = GetFix(type).level;
  const float exponent = 2.5f + 0.2f * static_cast<float>(level / 10);
  return citymath::SatMul(ResourceAge(type) + 2, TruncPow(static_cast<float>(level) + 1.0f, exponent));
}

// ---- troop bonuses ----

TroopFix Legacy::GetFix(TroopType type) {
  if (!GameData::IsBound()) return TroopFix{};
  const TroopFix* f = data().playerTroopFix.find(type);
  return f != nullptr ? *f : TroopFix{};
}

int32_t Legacy::GetTroopLevel(TroopType type, TroopAttributeType attribute) {
  const TroopFix f = GetFix(type);
  switch (attribute) {
    case TroopAttributeType::Hp: return f.hpLevel;
    case TroopAttributeType::Combat: return f.cambatLevel;
    case TroopAttributeType::Speed: return f.speedLevel;
    default: return 0;
  }
}

void Legacy::SetFix(float original, TroopType type, TroopAttributeType attributeType) {
  Debug::Log(std::string("attributeType=") + ToString(attributeType));
  if (attributeType != TroopAttributeType::Hp && attributeType != TroopAttributeType::Combat &&
      attributeType != TroopAttributeType::Speed)
    return;
  const float inc = troopUpgradeIncrease * original;
  TroopFix& f = data().playerTroopFix[type];
  switch (attributeType) {
    case TroopAttributeType::Hp: f.hpLevel = Add32(f.hpLevel, 1); f.hpFix += inc; break;
    case TroopAttributeType::Combat: f.cambatLevel = Add32(f.cambatLevel, 1); f.combatFix += inc; break;
    case TroopAttributeType::Speed: f.speedLevel = Add32(f.speedLevel, 1); f.speedFix += inc; break;
    default: break;
  }
}

int64_t Legacy::GetLegacyCost(TroopType type, TroopAttributeType attribute) {
  int agePart = 3;
  if (AgeManager* ages = AgeManager::InstanceIfAny())
    if (const AgeType* age = ages->troopAge.find(type)) agePart = static_cast<int>(*age) + 3;
  const TroopFix f = GetFix(type);
  float level = static_cast<float>(f.hpLevel);
  float x = static_cast<float>(f.hpLevel);
  if (attribute == TroopAttributeType::Speed) {
    level = x = static_cast<float>(f.speedLevel);
  } else if (attribute == TroopAttributeType::Combat) {
    // The combat price climbs with the bonus amount, not the level.
    level = static_cast<float>(f.cambatLevel);
    x = f.combatFix;
  }
  const float exponent = 2.0f + 0.3f * std::floor(x / 10.0f);
  return citymath::SatMul(agePart, TruncPow(level + 1.0f, exponent));
}

// ---- support rewards ----

bool Legacy::AddRewaredID(const std::string& id) {
  std::vector<std::string>& ids = data().allRewardID;
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return true;
}

bool Legacy::HasReward(const std::string& id) {
  const std::vector<std::string>& ids = data().allRewardID;
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Legacy::CheckRewardBuilding() {
  if (SupportRewardManager* shop = SupportRewardManager::InstanceIfAny()) shop->InitFormData(data().allRewardID);
}

// ---- lifetime counters ----

void Legacy::AddBuildingAndUpgradeCount(int amount) {
  DailyMissionMgr::AddBuildingAmount(amount);
  LegacyData& d = data();
  d.buildAndUpgradeCount = Add32(d.buildAndUpgradeCount, amount);
  AddPower(amount);
  if (d.buildAndUpgradeCount > 10000) Achieve(d.buildLevel1, "初具规模");
  if (d.buildAndUpgradeCount > 3000) AskForReview();
  if (d.buildAndUpgradeCount > 20000) Achieve(d.buildLevel2, "传奇工匠");
  if (d.buildAndUpgradeCount > 50000) Achieve(d.buildLevel3, "文明创造者");
}

void Legacy::AddWarWinCount() {
  DailyMissionMgr::AddWarAmount(1);
  LegacyData& d = data();
  d.warWinCount = Add32(d.warWinCount, 1);
  AddPrestige(2);
  MassageWindow::Post("战斗胜利获得‘2威望");
  MassageWindow::Post("战斗胜利获得‘100’权力");
  AddPower(100);
  if (d.warWinCount >= 1000) Achieve(d.generalOfWar, "常胜将军");
  if (d.warWinCount > 100) AskForReview();
}

void Legacy::AddWarLoseCount() { data().warLoseCount = Add32(data().warLoseCount, 1); }

void Legacy::AddTradeMissionCount() {
  AddPrestige(1);
  DailyMissionMgr::AddTradeAmount(1);
  LegacyData& d = data();
  d.tradeMissionCount = Add32(d.tradeMissionCount, 1);
  MassageWindow::Post("完成订单获得‘1威望");
  MassageWindow::Post("完成订单获得‘15’权力");
  AddPower(15);
  if (d.tradeMissionCount > 600) Achieve(d.tradeMaster, "川流不息");
  if (d.tradeMissionCount > 1200) Achieve(d.tradeMaster2, "络绎不绝");
}

void Legacy::AddAdsCount() {
  LegacyData& d = data();
  d.adsCount = Add32(d.adsCount, 1);
  DailyMissionMgr::AddAdsAmount(1);
  // Every ad ever watched counts here: spending support points does not undo the way to the title.
  if (adsCount() > 300) Achieve(d.goldenFather, "金主霸霸");
  if (adsCount() > 50) AskForReview();
}

bool Legacy::UseAdsCount(int amount) {
  LegacyData& d = data();
  if (amount < 0 || d.adsCount < amount) return false;
  d.adsCount -= amount;
  d.usedAdsCount = Add32(d.usedAdsCount, amount);
  return true;
}

int32_t Legacy::adsCount() {
  LegacyData& d = data();
  d.totalSupportAmount = Add32(d.adsCount, d.usedAdsCount);
  return d.totalSupportAmount;
}

void Legacy::AddRecrewTime(int amount) {
  LegacyData& d = data();
  d.recrewTime = Add32(d.recrewTime, amount);
  if (d.recrewTime > 500) Achieve(d.characterAc, "人才济济");
}

void Legacy::AddCharacterUpgradeTime(int amount) {
  data().characterUpgradeTime = Add32(data().characterUpgradeTime, amount);
}

void Legacy::AddMissionComplet(int amount) {
  LegacyData& d = data();
  d.missionCompletTime = SatAdd(d.missionCompletTime, amount);
  if (d.missionCompletTime > 150) Achieve(d.longTrumPlayr, "死忠粉");
}

engine::Event<const std::string&>& Legacy::OnAchievement() {
  static engine::Event<const std::string&> event;
  return event;
}

engine::Event<>& Legacy::OnReviewAccepted() {
  static engine::Event<> event;
  return event;
}
