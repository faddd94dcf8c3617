// The load routine and its steps, the version fixes, the sale restore, the new world and the sale of a civilisation.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "core/data_manager.h"
#include "core/game_saver.h"
#include "core/loading_text.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/time.h"

using engine::NextFrame;
using engine::Routine;
using engine::WaitForSecondsRealtime;
using engine::WaitUntil;

namespace {

void Line(const std::string& text) { LoadingDeltialText::Instance()->SetDetial(text); }

/// The sound's mute flag (a scene without a sound manager keeps the flag as it is).
void SetSoundOff(bool off) { notice::Current().SetSoundOff(off); }

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

// ---- the load routine ----

void GameSaver::LoadConfig() {
  try {
    config = SaveFile::Load<Config>(kConfigKey, ConfigSettings());
    SetSoundOff(config.isSoundOff);
    return;
  } catch (const SaveError& e) {
    if (e.kind() != SaveError::Kind::MissingFile && e.kind() != SaveError::Kind::MissingKey)
      Debug::LogWarning(std::string("设置文件无法读取: ") + e.what());
  }
  SetSoundOff(false);
  config.lowPreformance = false;
}

Routine GameSaver::OnLoad() {
  // Settings.
  LoadConfig();
  Line("检测完成");

  // A banned record stops here, halted, with its notice on screen.
  if (GameData::I().banGame) {
    notice::Current().Confirm("由于您近期的不良行为，您已被封禁", nullptr);
    Time::SetTimeScale(0);
    isLoadDone = true;
    co_return;
  }

  // Version fixes; the community reward's check while its reward is not taken.
  FixOld();
  isLoadDone = false;
  Line("进入世界");
  PlayerPrefs::SetString("backUpAdd", "");
  OnBoot.Invoke(BootPhase::CommunityRewardCheck);

  // A record without its cells gets the cells of this map, 50 a frame.
  if (const size_t count = GameData::CellDataMap().size(); count < 10) {
    Line("重构世界请耐心等待");
    Debug::Log("存档没有区域信息" + std::to_string(count));
    int n = 0;
    for (const auto& [location, type] : MapCells()) {
      GameData::SetCell(Int2(location), type);
      if (++n % 50 == 0) co_await NextFrame();
    }
  }

  // The version notice.
  GameData::I().hasPlayedBefore = true;
  if (versionButton != nullptr) versionButton->SetActive(GameData::I().savedVersion < VersionIndex());
  GameData::I().savedVersion = VersionIndex();
  co_await WaitForSecondsRealtime(0.1);

  // The subsystems' own loads, war offers, the community reward.
  OnLoadEvent.Invoke();
  Line("情报任务");
  OnBoot.Invoke(BootPhase::WarOffersLoad);
  Line("玩家军队信息");
  OnBoot.Invoke(BootPhase::CommunityRewardTaken);
  co_await WaitForSecondsRealtime(0.1);
  co_await NextFrame();

  // The legacy record (its resource names need no conversion in this build).
  Line("存档信息");
  co_await NextFrame();

  // No record: the first-run teaching follows, and the boot goes on.
  DataManager* manager = dataManager != nullptr ? dataManager : DataManager::Instance();
  if (!manager->haveRecord) {
    SetFirstRunTeaching(true);
    haveFile = false;
    isLoadDone = true;
    co_return;
  }
  // A new player's world has a record too: the teaching is for the first run, not for a restart.
  SetFirstRunTeaching(manager->firstRun);
  haveFile = true;
  StartCoroutine(LoadGameData());
  Line("市场信息");
  co_await NextFrame();

  // The market.
  Line("打开市场大门");
  RestoreMarket();
  co_await NextFrame();

  // Ages already entered.
  Line("处理政务信息");
  RestoreAgesEntered();
  co_await NextFrame();

  // Tutorial, age missions, civilisation, unique buildings.
  Line("考察研究院");
  RestoreTutorialAndAges();
  Line("玩家文明信息");
  const CiviliztionType ky = GameData::I().kyType;
  if (ky == CiviliztionType::None || ky == CiviliztionType::Own) ShowCivilisationChoice();
  Line("玩家建筑信息");
  UnlockUniqueBuildings(ky);
  Line("检查玩家离线信息");
  co_await NextFrame();

  // Wait for the cells.
  Line("更新建筑信息");
  Line("检查建筑是否齐全");
  co_await WaitUntil([this] { return isLoadGameDataDone; });
  co_await NextFrame();

  // The offline reward.
  GameData::I().savedVersion = VersionIndex();
  OffLineReward(-1);
  co_await NextFrame();

  // The load is done.
  Line("玩家离线信息检查完成");
  isLoadDone = true;
}

Routine GameSaver::LoadSaleData() {
  if (!GameData::I().allSaleRes.empty()) {
    // One id a frame; the list is copied, as the record may be replaced meanwhile.
    const std::vector<std::string> ids = GameData::I().allSaleRes;
    for (const std::string& id : ids) {
      auto& sales = GameData::I().saleCacah;
      if (SaleRes* sale = sales.find(id)) {
        sale->canSale = true;
      } else if (!id.empty()) {
        SaleRes entry;
        entry.resID = id;
        entry.canSale = true;
        sales.insert(id, std::move(entry));
      }
      co_await NextFrame();
    }
    GameData::I().allSaleRes.clear();
  }
  RefreshMarketGoods();
}

// ---- version fixes ----

void GameSaver::FixOld() {
  GameData& d = GameData::I();
  loadedVersion = d.savedVersion;
  if (loadedVersion <= 11099) FixTroop();
  if (loadedVersion <= 11002) {
    for (auto& [office, character] : d.officalData.characterList)
      if (character.level > 4) character.level = 5;
    for (Character& character : d.officalData.allCharacter)
      if (character.level > 4) character.level = 5;
  }
}

void GameSaver::FixTroop() {
  std::vector<Troop>& troops = GameData::I().playerTroops;
  std::vector<Troop> merged;
  for (const Troop& t : troops) {
    auto it = std::find_if(merged.begin(), merged.end(), [&](const Troop& m) { return m.troopType == t.troopType; });
    if (it == merged.end()) {
      merged.push_back(t);
    } else {
      it->amount = SaturatingAdd(it->amount, t.amount);
    }
  }
  troops = std::move(merged);
}

// ---- new world and sale ----

void GameSaver::OnNewGameStart() {
  // The first unlocks, and the loading screen's count of a new world.
  UnlockFirstAge();
  LoadingDeltialText::Instance()->ChangeToFirst();
  Line("重构世界请耐心等待");
  // Every cell of the new map gets a fresh record: what the live map held belonged to another world.
  GameData::CellDataMap().clear();
  for (const auto& [location, type] : MapCells()) GameData::SetCell(Int2(location), type);
  // The civilisation choice, the technologies, the start money and the start buildings.
  ShowCivilisationChoice();
  OnBoot.Invoke(BootPhase::NewWorldTechnology);
  GameData& d = GameData::I();
  d.SetMoney(BigInteger(PlayerInfo::Instance()->startFounds));
  PlaceStartBuildings();
  // The record is this build's, and saved at once.
  d.hasPlayedBefore = true;
  d.savedVersion = VersionIndex();
  isLoadDone = true;
  d.changeSave = true;
  // The record lists the live map's cells, so the boot's AfterLoad keeps them, start buildings included.
  d.cellDataListNew.clear();
  for (const auto& [key, rec] : GameData::CellDataMap()) d.cellDataListNew.push_back(rec);
  worldCreatedHere = true;
  DataManager* manager = dataManager != nullptr ? dataManager : DataManager::Instance();
  manager->haveRecord = true;
  manager->loadFailed = false;  // the player chose a new world: it may be saved
  manager->Save();
}

void GameSaver::SellKY() {
  Debug::Log("卖出文明");
  isLoadDone = true;
  GameData::I().NewStart();
  // The offices start again; without them in the scene the record alone does.
  if (OnBoot.Count(BootPhase::SaleOffices) > 0) {
    OnBoot.Invoke(BootPhase::SaleOffices);
  } else {
    GameData::I().officalData.OnreStart();
  }
  for (auto& [id, sale] : GameData::I().saleCacah) sale.canSale = false;
  Debug::Log("保存空的完成");
}
