// The scripted player (the strategy is described in auto_play.h).
#include "app/game/auto_play.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <chrono>
#include <random>
#include <set>
#include <tuple>
#include <unordered_map>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "app/game/auto_war.h"
#include "app/game/game_scenes.h"
#include "app/game/runner.h"
#include "core/data_manager.h"
#include "engine/datetime.h"
#include "engine/frame_loop.h"
#include "engine/json.h"
#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_cmd.h"
#include "city/building_kinds.h"
#include "city/map.h"
#include "city/market.h"
#include "city/market_cmd.h"
#include "city/resources_price.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui_query.h"
#include "military/battle.h"
#include "military/battle_manager.h"
#include "military/battle_result.h"
#include "military/enemytroop_manager.h"
#include "military/tactics_mgr.h"
#include "military/troop_cmd.h"
#include "military/troop_manager.h"
#include "military/troop_panel.h"
#include "military/sailling_system.h"
#include "military/war_cmd.h"
#include "military/war_random.h"
#include "progression/age_cmd.h"
#include "progression/age_manager.h"
#include "progression/age_upgrade_fx.h"
#include "progression/daily_cmd.h"
#include "progression/daily_mission_mgr.h"
#include "progression/guide_manager.h"
#include "progression/mission_mgr.h"
#include "progression/ky_window.h"
#include "progression/teach.h"
#include "progression/tech_cmd.h"
#include "progression/technology_system.h"
#include "services/offline_reward_window.h"
#include "shell/ui_manager.h"

namespace game {

namespace {

constexpr double kReservePasses = 60;  ///< passes of consumption kept back from the market
constexpr int kResearchEvery = 20;     ///< passes between two looks at the technologies
constexpr int kWarFrames = 6000;       ///< frames one war turn may take at most (the fight plays in real time)
constexpr int kMaxIdlePasses = 4;      ///< the longest wait between visits of a city with nothing to do

// The rate is net, so it goes below zero when the city uses more than it makes. An id that no
// building touches reads as 0.
double Rate(const CityView& city, const std::string& id) {
  const auto it = city.rate.find(id);
  return it == city.rate.end() ? 0.0 : it->second;
}
int64_t Stock(const CityView& city, const std::string& id) {
  const auto it = city.stock.find(id);
  return it == city.stock.end() ? 0 : it->second;
}
// Missions for the same resource add up: 100 and 50 of one id keep 150 off the market.
int64_t Asked(const CityView& city, const std::string& id) {
  int64_t n = 0;
  for (const MissionNeed& m : city.missions)
    if (m.resID == id) n += m.amount;
  return n;
}
bool Makes(const BuildOption& o, const std::string& id) {
  return std::any_of(o.incomes.begin(), o.incomes.end(), [&](const Res& r) { return r.resID == id; });
}

}  // namespace

// The threshold starts at the reserve, so a mission must take longer than 60 passes to count. With
// 10 made per pass, 500 missing takes 50 passes and is ignored, while 700 takes 70 and is taken.
// On a tie the earlier mission stays.
std::string WantedResource(const CityView& city) {
  std::string longest;
  double longestPasses = kReservePasses;
  for (const MissionNeed& m : city.missions) {
    const int64_t missing = m.amount - Stock(city, m.resID);
    if (missing <= 0) continue;
    const double rate = Rate(city, m.resID);
    // A resource that is not growing would never fill the mission, so it counts as infinitely long
    // and outranks any mission with a finite wait. This also avoids a division by zero.
    const double passes = rate > 0 ? static_cast<double>(missing) / rate : std::numeric_limits<double>::infinity();
    if (passes > longestPasses) {
      longest = m.resID;
      longestPasses = passes;
    }
  }
  return longest;
}

// Walks from the wanted resource to its weakest input, then to that input's weakest input, and so
// on. If the producers of A got half of input B and a fifth of input C, the walk moves to C, and
// if nothing makes C yet, C is the answer.
std::string ResolveInput(const CityView& city, const std::string& want) {
  std::string current = want;
  std::set<std::string> seen{want};
  // Two things bound the walk: the set of visited ids stops a loop where A needs B and B needs A,
  // and the depth cap stops a long chain at the resource reached so far.
  for (int depth = 0; depth < 8; ++depth) {
    const auto it = city.producers.find(current);
    if (it == city.producers.end()) return current;  // nothing makes it yet
    const Producers& p = it->second;
    // A tenth below full counts as full, so 90 made of 100 asks for another producer and not for
    // more input.
    if (p.made >= 0.9 * p.full) return current;  // they run at full rate: more of them
    // Staff is checked before inputs, because a building without enough manpower can leave its
    // inputs unused and make them look short. The caller reads the empty string as a request for
    // manpower.
    if (p.manpowerShort) return "";
    std::string next;
    double worst = 1.0;
    for (const auto& [id, full] : p.inputFull) {
      // An input with no recorded use counts as a share of 0, the worst there is. One whose full
      // figure is 0 gets 1.0 and can't be picked, since only shares below 1.0 are.
      const auto used = p.inputUsed.find(id);
      const double share = full > 0 ? (used == p.inputUsed.end() ? 0.0 : used->second) / full : 1.0;
      // An input with a pass's worth in stock is not what holds them back.
      if (share < worst && Stock(city, id) < static_cast<int64_t>(full) && !seen.contains(id)) {
        worst = share;
        next = id;
      }
    }
    // The producers are slow but no input explains it, so the answer is more of this resource's
    // own producers.
    if (next.empty()) return current;
    seen.insert(next);
    current = next;
  }
  return current;
}

// For a resource, a building at 300 that makes 10 costs 30 a unit and beats one at 100 that makes
// 2, at 50 a unit. The strict comparison keeps the earlier option on a tie, and BuildOrUpgrade
// lists new buildings before upgrades.
std::optional<BuildOption> ChooseOption(const std::vector<BuildOption>& options, const std::string& want, Need need) {
  // A producer is judged by its price per unit of the wanted resource: the cheapest building of the first age
  // makes so little that the map fills with it.
  auto perUnit = [&](const BuildOption& o) {
    // Camps and control-force buildings are compared on price alone; how much they yield plays no
    // part.
    if (need != Need::Resource) return static_cast<double>(o.price);
    int64_t amount = 0;
    for (const Res& r : o.incomes)
      if (r.resID == want) amount += r.amount;
    // The floor of 1 prevents a division by zero: an upgrade's income per level is an integer
    // division and can come out as 0.
    return static_cast<double>(o.price) / static_cast<double>(std::max<int64_t>(amount, 1));
  };
  std::optional<BuildOption> best;
  double bestCost = 0;
  for (const BuildOption& o : options) {
    const bool fits = need == Need::Manpower ? o.camp : need == Need::Control ? o.control : Makes(o, want);
    if (!fits) continue;
    const double cost = perUnit(o);
    if (!best || cost < bestCost) {
      best = o;
      bestCost = cost;
    }
  }
  return best;
}

// An input is short only when both the spare rate and the stock are too low. For a cost of 5 per
// pass with 3 to spare, a stock of 299 is short and 300 is enough, being 60 passes' worth. The
// first short input in cost order is returned.
std::string ShortInput(const CityView& city, const BuildOption& option) {
  for (const Res& in : option.costs)
    if (Rate(city, in.resID) < static_cast<double>(in.amount) &&
        Stock(city, in.resID) < static_cast<int64_t>(kReservePasses) * in.amount)
      return in.resID;
  return "";
}

std::vector<std::string> DeliverableMissions(const CityView& city) {
  std::vector<std::string> ids;
  for (const MissionNeed& m : city.missions)
    if (m.amount > 0 && Stock(city, m.resID) >= m.amount) ids.push_back(m.id);
  return ids;
}

// With 200 asked by missions and 4 consumed per pass, 440 is kept and selling starts at 441.
// Consumption counts as at least 1, so even an unused resource keeps 60. A shrinking stock is not
// sold, however large it is.
bool ShouldSell(const CityView& city, const std::string& resID, double consumption) {
  const double keep = static_cast<double>(Asked(city, resID)) + kReservePasses * std::max(consumption, 1.0);
  return static_cast<double>(Stock(city, resID)) > keep && Rate(city, resID) >= 0;
}

bool MaySpare(const CityView& city, const PlacedView& b) {
  if (b.camp) return city.manpowerSpare > 2 * static_cast<double>(b.points);
  if (!b.producer) return false;  // the lord hall, the market, control force, research, money: kept
  return std::all_of(b.made.begin(), b.made.end(), [&](const Res& made) {
    return Rate(city, made.resID) - static_cast<double>(made.amount) >= 0 && Asked(city, made.resID) == 0;
  });
}

// ---- reading the city ----

namespace {

std::vector<std::string> UnlockedKinds();
std::map<CellType, Cell*> FreeCells();

/// The city as the last pass left it: what each building really made and consumed (a building that was
/// just built or upgraded counts at its full figures, since no pass has shown them yet).
Reading ReadCity(const std::map<const Building*, int64_t>& changedAt, int64_t pass) {
  Reading r;
  r.free = FreeCells();
  r.unlocked = UnlockedKinds();
  GameData& data = GameData::I();
  for (const auto& [id, amount] : data.playerRes) r.city.stock[id] = amount;
  // Summed by kind first (the buildings of one template list the same resources in the same order), so
  // that the resource tables are touched once per kind rather than once per building. The kinds are told
  // apart by their shared description, so that a building costs no string lookup.
  struct Kind {
    const Building* first = nullptr;
    bool camp = false;
    std::vector<double> incomeFull, incomeMade, costFull, costUsed;
    bool manpowerShort = false;
  };
  std::vector<Kind> kinds;
  std::unordered_map<const BuildingDef*, size_t> kindAt;
  int64_t asked = 0, got = 0, given = 0;
  bool campJustBuilt = false;
  for (Building* b : Building::allbuildings) {
    if (b == nullptr || !b->isActive) continue;
    if (!b->IsSold()) r.placed.push_back(b);
    const auto [slot, added] = kindAt.try_emplace(b->def, kinds.size());
    if (added) {
      Kind& k = kinds.emplace_back();
      k.first = b;
      k.camp = b->kind() == "Camp";
      k.incomeFull.assign(b->incomes.size(), 0.0);
      k.incomeMade.assign(b->incomes.size(), 0.0);
      k.costFull.assign(b->maintainCosts.size(), 0.0);
      k.costUsed.assign(b->maintainCosts.size(), 0.0);
    }
    Kind& k = kinds[slot->second];
    bool fresh = false;
    if (!changedAt.empty()) {
      const auto changed = changedAt.find(b);
      fresh = changed != changedAt.end() && pass - changed->second < 3;
    }
    if (k.camp) {
      if (fresh) campJustBuilt = true;
      if (const Camp* c = Camp::Of(*b)) given += c->pointProfit;
    }
    asked += b->workPowerCostFix;
    got += b->currentWorkPower;
    for (size_t i = 0; i < b->incomes.size() && i < k.incomeFull.size(); ++i) {
      k.incomeFull[i] += static_cast<double>(b->incomes[i].amount);
      k.incomeMade[i] += static_cast<double>(!fresh && i < b->currentProfit.size() ? b->currentProfit[i].amount
                                                                                   : b->incomes[i].amount);
    }
    for (size_t i = 0; i < b->maintainCosts.size() && i < k.costFull.size(); ++i) {
      k.costFull[i] += static_cast<double>(b->maintainCosts[i].amount);
      k.costUsed[i] += static_cast<double>(!fresh && i < b->currentCost.size() ? b->currentCost[i].amount
                                                                               : b->maintainCosts[i].amount);
    }
    if (!b->incomes.empty() && !fresh && b->currentWorkPower < b->workPowerCostFix) k.manpowerShort = true;
  }
  for (const Kind& k : kinds) {
    const Building* b = k.first;
    for (size_t i = 0; i < k.incomeFull.size(); ++i) r.city.rate[b->incomes[i].resID] += k.incomeMade[i];
    for (size_t i = 0; i < k.costFull.size(); ++i) {
      r.city.rate[b->maintainCosts[i].resID] -= k.costUsed[i];
      r.consumption[b->maintainCosts[i].resID] += k.costFull[i];
    }
    for (size_t i = 0; i < k.incomeFull.size(); ++i) {
      Producers& p = r.city.producers[b->incomes[i].resID];
      p.full += k.incomeFull[i];
      p.made += k.incomeMade[i];
      for (size_t c = 0; c < k.costFull.size(); ++c) {
        p.inputFull[b->maintainCosts[c].resID] += k.costFull[c];
        p.inputUsed[b->maintainCosts[c].resID] += k.costUsed[c];
      }
      if (k.manpowerShort) p.manpowerShort = true;
    }
  }
  r.city.manpowerShort = got < asked && !campJustBuilt;
  r.city.manpowerSpare = static_cast<double>(given) - static_cast<double>(asked);
  r.city.stabilityShort = PlayerInfo::Instance()->Stability() < 1.0f;
  AgeManager* ages = AgeManager::InstanceIfAny();
  if (ages != nullptr)
    for (const AgeMissonSO& m : ages->MissionsOf(PlayerInfo::currentAge()))
      if (!ages->IsMissionDone(m.id)) r.city.missions.push_back({m.resID, m.amount, m.id});
  return r;
}

Building* TemplateOf(const std::string& id) {
  engine::SceneObject* t = AllBuildings::Instance()->Template(id);
  return t != nullptr ? t->GetComponent<Building>() : nullptr;
}

/// The unlocked kinds the build list offers.
std::vector<std::string> UnlockedKinds() {
  // An id can appear in both lists. BuildOrUpgrade skips the second one, because it already has a
  // cell for it.
  std::vector<std::string> ids = PlayerInfo::Instance()->allCanbuildID;
  for (const std::string& id : AllBuildings::Instance()->GetKyBuildingByCurrentAge()) ids.push_back(id);
  return ids;
}

/// The free cell of each type nearest the lord hall (one walk over the map serves every kind).
std::map<CellType, Cell*> FreeCells() {
  std::map<CellType, Cell*> best;
  Map* map = Map::InstanceIfAny();
  if (map == nullptr) return best;
  Cell* hall = nullptr;
  for (Cell* c : map->mapCells)
    if (c->isLongHouse) hall = c;
  std::map<CellType, int> bestDistance;
  for (Cell* c : map->mapCells) {
    if (!c->isEmpty) continue;
    const int d = hall != nullptr ? c->Distance(hall) : 0;
    const auto it = bestDistance.find(c->type);
    if (it == bestDistance.end() || d < it->second) {
      best[c->type] = c;
      bestDistance[c->type] = d;
    }
  }
  return best;
}

/// Of the buildings on cells of a type, the one the city can spare (see MaySpare) that is cheapest to put
/// back; null when none may go.
Building* Victim(const Reading& r, CellType type, const std::string& except) {
  const CityView& city = r.city;
  Building* best = nullptr;
  double bestCost = 0;
  for (Building* b : r.placed) {
    if (b->cell == nullptr || b->cell->type != type || b->bulidngID() == except) continue;
    PlacedView view{b->bulidngID(), {}, 0, b->kind() == "Camp", b->kind() == "WorkPlace" && !b->incomes.empty()};
    for (size_t i = 0; i < b->incomes.size(); ++i)
      view.made.push_back({b->incomes[i].resID, i < b->currentProfit.size() ? b->currentProfit[i].amount : 0});
    if (view.camp)
      if (const Camp* camp = Camp::Of(*b)) view.points = camp->point;
    if (!MaySpare(city, view)) continue;
    const double cost = static_cast<double>(b->moneyCost()) * static_cast<double>(std::max<int64_t>(b->level, 1));
    if (best == nullptr || cost < bestCost) {
      best = b;
      bestCost = cost;
    }
  }
  return best;
}

// Actions that tapped the map or opened the hall end with this, so that the next one starts with
// no window left over the map.
void CloseWindows() {
  if (UIManager* ui = UIManager::InstanceIfAny()) ui->CloseAll();
}

}  // namespace

// ---- the player ----

void AutoPlayer::Step() {
  const GameSaver* saver = GameSaver::InstanceIfAny();
  if (saver == nullptr || !saver->bootDone) return;
  GameData& data = GameData::I();
  const double hour = Time::time() / 3600.0;
  const std::string age = ToString(data.currentAge);
  if (!stats_.ageHours.contains(age)) stats_.ageHours[age] = hour;
  if (warFrames_ > 0) {
    // The fight plays in real time and its result shows a moment after it ends: the war player has the
    // frames until that result is dismissed (the frame budget only guards against a fight that never ends).
    --warFrames_;
    const BattleManager* battle = BattleManager::InstanceIfAny();
    const bool result = battle != nullptr && battle->battleResultUI != nullptr && battle->battleResultUI->shown();
    if (result) warSeen_ = true;
    if (warSeen_ && !result && (battle == nullptr || !battle->isBattle)) {
      warFrames_ = 0;
      CloseWindows();
    } else {
      AutoWarStep();
    }
    return;
  }
  GameTime* time = GameTime::InstanceIfAny();
  if (time == nullptr || time->passesCompleted == lastPass_) return;
  lastPass_ = time->passesCompleted;
  Think();
}

void AutoPlayer::Think() {
  // A visit that found nothing to do waits a little longer before the next (up to kMaxIdlePasses), so that
  // a settled city does not read itself every pass.
  if (lastPass_ < nextThink_) return;
  const bool acted = Act();
  idlePasses_ = acted ? 0 : std::min(kMaxIdlePasses, std::max(1, idlePasses_ * 2));
  nextThink_ = lastPass_ + (acted ? 1 : idlePasses_);
}

bool AutoPlayer::Due(int64_t& last, int every) {
  if (lastPass_ - last < every) return false;
  last = lastPass_;
  return true;
}

const Reading& AutoPlayer::Read() {
  if (readAt_ != lastPass_) {
    // Only the last few passes' changes count as fresh: the older ones are dropped, so that the map stays
    // as small as what a pass changes.
    std::erase_if(changedAt_, [&](const auto& entry) { return lastPass_ - entry.second >= 3; });
    reading_ = ReadCity(changedAt_, lastPass_);
    readAt_ = lastPass_;
  }
  return reading_;
}

bool AutoPlayer::Act() {
  if (ClearTheWay()) return true;
  if (Deliver()) return true;
  if (FollowGuide()) return true;
  if (Due(lastSell_, 5) && Sell()) return true;
  if (Due(lastOrders_, 10) && DeliverOrders()) return true;
  if (Due(lastResearch_, kResearchEvery) && Research()) return true;
  if (Due(lastDaily_, 50) && ClaimDaily()) return true;
  if (Due(lastWar_, 10) && War()) return true;
  if (Due(lastSupport_, 30) && BuildSupport()) return true;
  if (Due(lastSail_, 20) && Sail()) return true;
  return BuildOrUpgrade();
}

// Handles one obstacle per call and reports true as long as it is showing, even if its button
// could not be clicked yet, so nothing is bought or sold behind it.
bool AutoPlayer::ClearTheWay() {
  if (Teach* teach = Teach::InstanceIfAny(); teach != nullptr && teach->teachPanel != nullptr &&
                                             teach->teachPanel->activeInHierarchy()) {
    teach->Done();
      return true;
  }
  if (KyWindow* chooser = KyWindow::InstanceIfAny(); chooser != nullptr && chooser->OpenSelf()) {
    // China's board, then the panel's confirm.
    KySettingPAnel* panel = chooser->panel;
    engine::SceneObject* board = engine::UiQuery::Find("KyWindow/Panel/Boards/Board_China");
    auto* china = board != nullptr ? board->GetComponent<CiviliztionBoard>() : nullptr;
    // This takes more than one pass: the board is clicked until the panel shows the name 中华 or a
    // civilisation is set, and after that the start button is clicked.
    if (china != nullptr && china->button != nullptr && PlayerInfo::kyType() == CiviliztionType::None &&
        (panel == nullptr || panel->kyName == nullptr || panel->kyName->text != "中华"))
      china->button->Click();
    else if (panel != nullptr && panel->startButton != nullptr)
      panel->startButton->Click();
    return true;
  }
  if (AgeUpgradeFx* fx = AgeUpgradeFx::InstanceIfAny(); fx != nullptr && fx->go != nullptr && fx->go->activeSelf()) {
    if (fx->ageReward != nullptr && fx->ageReward->enterButton != nullptr &&
        fx->ageReward->enterButton->activeInHierarchy())
      if (auto* b = fx->ageReward->enterButton->GetComponent<engine::Button>()) b->Click();
    return true;
  }
  if (OfflineRewardWindow* offline = OfflineRewardWindow::InstanceIfAny();
      offline != nullptr && offline->window != nullptr && offline->window->activeSelf()) {
    offline->OnClickNormal();
    return true;
  }
  return false;
}

bool AutoPlayer::FollowGuide() {
  // The tutorial's step is handed in (its reward taken) once the panel would show the goal met, which is
  // what the manager asks the step itself; a step that asks for a building, or for a level of one, is done
  // when the money allows a tenth of it.
  GuideManager* guide = GuideManager::InstanceIfAny();
  if (guide == nullptr || guide->current == nullptr) return false;
  if (!guide->current->IsDone()) return WorkOnGuide(*guide->current);
  const std::string before = guide->CurrentId();
  guide->OnDone();
  if (guide->CurrentId() == before) return false;
  ++stats_.guideSteps;
  return true;
}

bool AutoPlayer::WorkOnGuide(const Guide& step) {
  // The step's kind says which goal it is; the building and level steps are the ones the player works on.
  const Reading& r = Read();
  if (step.missionType == GuideMissionType::Build) {
    const auto& build = static_cast<const BuildGuide&>(step);
    const Building* t = TemplateOf(build.buildingID);
    if (t == nullptr || std::find(r.unlocked.begin(), r.unlocked.end(), build.buildingID) == r.unlocked.end() ||
        PlayerInfo::money() < BigInteger(t->moneyCost()) * BigInteger(10))
      return false;
    const auto at = r.free.find(t->needCell());
    return at != r.free.end() && BuildAt(build.buildingID, at->second);
  }
  if (step.missionType == GuideMissionType::Level) {
    const auto* level = &static_cast<const LevelGuide&>(step);
    Building* highest = nullptr;
    for (Building* b : r.placed)
      if (b->bulidngID() == level->buildingID && (highest == nullptr || b->level > highest->level)) highest = b;
    if (highest == nullptr || highest->level >= level->requirelevel ||
        PlayerInfo::money() < highest->upGradeCost * BigInteger(10))
      return false;
    return UpgradeOnce(highest);
  }
  return false;  // production, ages, research and wars come of the rest of the play
}

bool AutoPlayer::Deliver() {
  // One mission a pass, in the age's order: a delivery changes the stock the next one is judged on.
  const Reading& r = Read();
  for (const std::string& id : DeliverableMissions(r.city)) {
    // The age's last mission moves the age on: what the points already buy is researched first, as a
    // player following the tutorial does before leaving the age behind.
    if (r.city.missions.size() == 1 && Research()) return true;
    if (!progcmd::DeliverAgeMission(id).ok) continue;
    ++stats_.delivered;
    return true;
  }
  return false;
}

bool AutoPlayer::Sell() {
  const Reading& r = Read();
  const Market* market = Market::Instance;
  if (market == nullptr) return false;
  // The market offers every resource the city holds (what opening its window lists).
  Market::RefreshGolboRes();
  std::vector<std::pair<std::string, bool>> offered;  // copied: a toggle may add no entry, but keeps it safe
  for (const auto& [id, sale] : GameData::I().saleCacah) offered.emplace_back(id, sale.canSale);
  bool changed = false;
  // Off first, so that the slots free up for what should be sold.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [id, onSale] : offered) {
      const auto c = r.consumption.find(id);
      const bool sell = ShouldSell(r.city, id, c == r.consumption.end() ? 0.0 : c->second);
      if (pass == 0 && onSale && !sell) changed |= citycmd::SetSale(id, false).ok;
      if (pass == 1 && !onSale && sell && Market::CurrentSaleAmount() < market->lengthSale)
        changed |= citycmd::SetSale(id, true).ok;
    }
  }
  return changed;
}

bool AutoPlayer::BuildOrUpgrade() {
  const Reading& r = Read();
  std::string want = WantedResource(r.city);
  if (want.empty()) {
    stats_.heldBack.clear();
    return false;  // every open mission fills soon enough: the money waits
  }
  std::vector<BuildOption> options;
  std::map<std::string, Cell*> cells;
  std::vector<std::string> crowded;  // unlocked kinds without a free fitting cell
  for (const std::string& id : r.unlocked) {
    Building* t = TemplateOf(id);
    if (t == nullptr || cells.contains(id)) continue;
    const auto at = r.free.find(t->needCell());
    Cell* cell = at == r.free.end() ? nullptr : at->second;
    if (cell == nullptr) {
      crowded.push_back(id);
      continue;
    }
    cells[id] = cell;
    options.push_back({id, t->baseIncomes(), t->baseMaintainCosts(), t->moneyCost(), false, t->kind() == "Camp",
                       t->kind() == "ControlForceBuilding"});
  }
  // Placed buildings of one template at one level and price mostly offer the same upgrade: only the first
  // of equal offers is listed, since a later equal one is never chosen over it.
  std::map<std::tuple<const BuildingDef*, int64_t, int64_t>, std::vector<size_t>> offered;
  for (Building* b : r.placed) {
    const int64_t level = std::max<int64_t>(b->level, 1);
    const int64_t price = b->upGradeCost.ToInt64Saturated();
    // An upgrade raises a level's figures by about a level's worth.
    auto perLevel = [level](const std::vector<Res>& mine, const std::vector<Res>& listed) {
      return mine.size() == listed.size() &&
             std::equal(mine.begin(), mine.end(), listed.begin(), [level](const Res& a, const Res& o) {
               return a.amount / level == o.amount && a.resID == o.resID;
             });
    };
    std::vector<size_t>& same = offered[{b->def, level, price}];
    if (std::any_of(same.begin(), same.end(), [&](size_t i) {
          return options[i].id == b->bulidngID() && perLevel(b->incomes, options[i].incomes) &&
                 perLevel(b->maintainCosts, options[i].costs);
        }))
      continue;
    BuildOption o{b->bulidngID(), b->incomes,          b->maintainCosts, price, true, b->kind() == "Camp",
                  b->kind() == "ControlForceBuilding"};
    for (Res& in : o.incomes) in.amount /= level;
    for (Res& out : o.costs) out.amount /= level;
    same.push_back(options.size());
    options.push_back(std::move(o));
  }
  Need need = r.city.manpowerShort ? Need::Manpower : Need::Resource;
  if (need == Need::Resource && !want.empty()) {
    want = ResolveInput(r.city, want);
    if (want.empty()) need = Need::Manpower;
  }
  if (need != Need::Resource) {
    // A camp or a control-force building that cannot pay its upkeep yields nothing: its input first. The
    // camp judged is the one that would be bought (an upgrade raises the upkeep as much as a new one).
    if (const std::optional<BuildOption> first = ChooseOption(options, "", need)) {
      const std::string input = ShortInput(r.city, *first);
      // Its producer itself: the camps that would staff it are the ones that go hungry.
      if (!input.empty()) {
        want = input;
        need = Need::Resource;
      }
    }
  }
  if (want.empty() && need == Need::Resource) return false;
  std::optional<BuildOption> choice = ChooseOption(options, want, need);
  if (!choice && need == Need::Resource) {
    // Nothing placed or placeable makes it: a kind that would, on the cell of a building the city can
    // spare (sold now, built on at a later pass).
    for (const std::string& id : crowded) {
      Building* t = TemplateOf(id);
      if (t == nullptr || !Makes(BuildOption{id, t->baseIncomes(), {}}, want)) continue;
      Building* victim = Victim(r, t->needCell(), id);
      if (victim == nullptr) continue;
      if (!citycmd::Sell(victim, false).ok) return false;
      ++stats_.sales;
      stats_.heldBack.clear();
      return true;
    }
  }
  if (!choice) {
    stats_.heldBack = "nothing makes " + want;
    return false;
  }
  if (PlayerInfo::money() < BigInteger(choice->price)) {
    stats_.heldBack = std::string("money for ") + (choice->upgrade ? "an upgrade of " : "") + choice->id +
                      (need == Need::Manpower ? " (manpower)" : need == Need::Control ? " (stability)" : " (" + want + ")");
    return false;
  }
  stats_.heldBack.clear();
  if (choice->upgrade) {
    Building* target = nullptr;
    for (Building* b : r.placed)
      if (b->bulidngID() == choice->id && b->upGradeCost.ToInt64Saturated() == choice->price) target = b;
    if (target == nullptr) return false;
    UpgradeOnce(target);
    return true;
  }
  return BuildAt(choice->id, cells[choice->id]);
}

bool AutoPlayer::UpgradeOnce(Building* target) {
  const int64_t before = target->level;
  const bool raised = citycmd::Upgrade(target, citycmd::UpgradeStep::One).ok && target->level > before;
  if (raised) {
    changedAt_[target] = lastPass_;
    ++stats_.upgrades;
  }
  return raised;
}

bool AutoPlayer::BuildAt(const std::string& id, Cell* cell) {
  if (cell == nullptr || !citycmd::Build(cell, id).ok || cell->currentBuilding == nullptr) return false;
  changedAt_[cell->currentBuilding] = lastPass_;
  ++stats_.builds;
  return true;
}

bool AutoPlayer::BuildSupport() {
  // One research building, and a training ground of the latest age the money allows (troops of a later
  // age fight far better), each when it costs a fifth of the money at most and its upkeep is made in
  // surplus: the points that research spends and the troops that wars are fought with come from nothing
  // else.
  const Reading& r = Read();
  for (const char* kind : {"TechBuilding", "ControlForceBuilding"}) {
    const bool training = std::string(kind) == "ControlForceBuilding";
    Building* newest = nullptr;
    for (Building* b : r.placed)
      if (b->kind() == kind && (newest == nullptr || b->buildingAge() > newest->buildingAge())) newest = b;
    if (newest != nullptr && !training) continue;
    // The training ground grows with the money (a twentieth of it per level), and the army with it.
    if (newest != nullptr && newest->upGradeCost * BigInteger(20) <= PlayerInfo::money() && UpgradeOnce(newest))
      return true;
    const Building* best = nullptr;
    Cell* bestCell = nullptr;
    for (const std::string& id : r.unlocked) {
      const Building* t = TemplateOf(id);
      if (t == nullptr || t->kind() != kind || PlayerInfo::money() < BigInteger(t->moneyCost()) * BigInteger(5))
        continue;
      if (newest != nullptr && t->buildingAge() <= newest->buildingAge()) continue;
      // Its upkeep must be made in surplus already and not be what the age's missions ask for.
      if (std::any_of(t->baseMaintainCosts().begin(), t->baseMaintainCosts().end(), [&](const Res& in) {
            return Asked(r.city, in.resID) > 0 || Rate(r.city, in.resID) < static_cast<double>(in.amount);
          }))
        continue;
      const auto at = r.free.find(t->needCell());
      if (at == r.free.end()) continue;
      const bool better = best == nullptr || (training && t->buildingAge() > best->buildingAge()) ||
                          ((!training || t->buildingAge() == best->buildingAge()) && t->moneyCost() < best->moneyCost());
      if (better) {
        best = t;
        bestCell = at->second;
      }
    }
    if (best != nullptr && BuildAt(best->bulidngID(), bestCell)) return true;
  }
  return false;
}

bool AutoPlayer::Research() {
  // What the technology window's rows and its research button do: the first shown technology the points
  // allow.
  TechnologySystem* system = TechnologySystem::InstanceIfAny();
  if (system == nullptr) return false;
  std::vector<std::string> shown;
  for (const Technology* tech : system->allShowenTech)
    if (tech != nullptr) shown.push_back(tech->techNanme);
  for (const std::string& name : shown) {
    const size_t before = GameData::I().allUnLockTechsID.size();
    if (progcmd::Research(name).ok && GameData::I().allUnLockTechsID.size() > before) {
      ++stats_.researched;
      return true;
    }
  }
  return false;
}

bool AutoPlayer::ClaimDaily() {
  // What the daily-missions window's rows claim, tab by tab.
  DailyMissionMgr* daily = DailyMissionMgr::InstanceIfAny();
  if (daily == nullptr) return false;
  std::vector<std::string> ids;
  for (const auto& [group, missions] : daily->dailyMission)
    for (const DailyMissionAsset* m : missions)
      if (m != nullptr) ids.push_back(m->id);
  bool any = false;
  for (const std::string& id : ids) {
    const DailyMissionAsset* m = daily->Find(id);
    if (m == nullptr || !DailyMissionMgr::IsClaimable(*m)) continue;
    const int64_t before = GameData::I().legacyData.missionCompletTime;
    if (progcmd::ClaimDaily(id).ok && GameData::I().legacyData.missionCompletTime != before) {
      ++stats_.claims;
      any = true;
    }
  }
  return any;
}

bool AutoPlayer::DeliverOrders() {
  // The market window's first order row the stock holds, in the window's order (highest payment first).
  MissionMgr* mgr = MissionMgr::InstanceIfAny();
  if (mgr == nullptr || Market::Instance == nullptr) return false;
  std::vector<MissionData> orders = MissionMgr::allMIssion();
  std::stable_sort(orders.begin(), orders.end(), [](const MissionData& a, const MissionData& b) { return a.profit > b.profit; });
  for (const MissionData& order : orders) {
    if (order.amount <= 0 || PlayerInfo::GetRes(order.resID) < order.amount) continue;
    const int64_t before = GameData::I().legacyData.tradeMissionCount;
    if (mgr->Deliver(order).ok && GameData::I().legacyData.tradeMissionCount != before) {
      ++stats_.orders;
      return true;
    }
  }
  return false;
}

namespace {

/// Dice of its own for trial fights, so that they leave the game's draws alone.
class TrialDice : public WarRandom {
 public:
  explicit TrialDice(uint64_t seed) : rng_(seed) {}
  int Range(int min, int maxExclusive) override {
    return maxExclusive <= min ? min : std::uniform_int_distribution<int>(min, maxExclusive - 1)(rng_);
  }
  float Range(float min, float max) override {
    return max <= min ? min : std::uniform_real_distribution<float>(min, max)(rng_);
  }

 private:
  std::mt19937_64 rng_;
};

constexpr int kTrials = 5;

/// How many of kTrials fights the army as it stands wins against an enemy of that force, fought straight
/// through by the battle's own rules on trial dice (without the generals' tactics).
int TrialWins(int64_t enemyForce, uint64_t seed) {
  TroopManager* troops = TroopManager::InstanceIfAny();
  TroopAssetMgr* assets = TroopAssetMgr::InstanceIfAny();
  TacticsMgr* tactics = TacticsMgr::InstanceIfAny();
  if (troops == nullptr || assets == nullptr || tactics == nullptr) return 0;
  WarRandom* game = &WarRandom::Source();
  int wins = 0;
  for (int i = 0; i < kTrials; ++i) {
    TrialDice dice(seed * kTrials + static_cast<uint64_t>(i));
    WarRandom::Use(&dice);
    Battle b;
    b.troops = troops;
    b.assets = assets;
    b.tactics = tactics;
    b.Prepare(TroopManager::playerTroops(), enemyForce, {});
    b.ShowPlayer();
    b.BeginFight();
    BattleOutcome outcome = BattleOutcome::Going;
    b.RunToEnd(outcome);
    if (outcome == BattleOutcome::PlayerWin) ++wins;
  }
  WarRandom::Use(game);
  return wins;
}

}  // namespace

bool AutoPlayer::War() {
  if (EnemytroopManager::InstanceIfAny() == nullptr || TroopManager::TotalTroopAmount() <= 0) return false;
  // An offer is taken when the army wins four of five trial fights against its force; the offers the army
  // does not even outnumber in force are not tried. The first such offer of the list is taken.
  const int64_t force = TroopManager::ArmyBattleForce();
  std::optional<WarMission> pick;
  for (const WarMission& m : EnemytroopManager::missions()) {
    const int64_t enemy = BigInteger::Parse(m.battleforce).ToInt64Saturated();
    if (enemy < force && TrialWins(enemy, static_cast<uint64_t>(lastPass_)) >= kTrials - 1) {
      pick = m;
      break;
    }
  }
  if (!pick || !militarycmd::AcceptWarOffer(*pick).ok) return false;
  // The accepted offer opens the battle's preparation, as the offer's row does; the fight plays on the
  // battle window (its start button, then the result's choice).
  TroopPanel::Instance()->MissionSelece();
  ++stats_.wars;
  warFrames_ = kWarFrames;
  warSeen_ = false;
  return true;
}

std::optional<LineOption> ChooseLine(const std::vector<LineOption>& lines, const CityView& city, int32_t sailLeft) {
  std::optional<LineOption> best;
  for (const LineOption& l : lines) {
    if (l.gain <= 0 || l.sailNeed > sailLeft) continue;
    const auto rate = city.rate.find(l.costRes);
    if (rate == city.rate.end() || rate->second < l.costAmount) continue;
    if (!best || l.gain > best->gain) best = l;
  }
  return best;
}

bool AutoPlayer::Sail() {
  SaillingSystem* sailing = SaillingSystem::InstanceIfAny();
  if (sailing == nullptr) return false;
  const int32_t age = static_cast<int32_t>(PlayerInfo::currentAge());
  int32_t sailLeft = sailing->fleetSail;
  std::set<std::string> started;
  for (const SailData& line : GameData::I().sailDatas) {
    sailLeft -= line.sailCost;
    started.insert(line.id);
  }
  std::vector<LineOption> options;
  for (const auto& [id, a] : sailing->sailResAssets) {
    const LandAsset* land = sailing->landAsset.find(a.landID);
    if (started.contains(id) || land == nullptr || static_cast<int32_t>(a.unlockAge) > age ||
        static_cast<int32_t>(land->discoverAge) > age)
      continue;
    const double worth = static_cast<double>(a.income.amount) * static_cast<double>(ResourcesPrice::GetBasePrice(a.income.resID));
    const double price = static_cast<double>(a.cost.amount) * static_cast<double>(ResourcesPrice::GetBasePrice(a.cost.resID));
    options.push_back({id, worth - price, static_cast<double>(a.cost.amount), a.cost.resID, a.sailNeed});
  }
  const std::optional<LineOption> pick = ChooseLine(options, Read().city, sailLeft);
  if (!pick) return false;
  if (!militarycmd::StartSailLine(pick->id).ok) return false;
  ++stats_.lines;
  return true;
}

}  // namespace game

// ---- the run ----


namespace game {

namespace {

/// 2024-01-01 00:00:00 UTC, as a seeded headless run starts.
constexpr int64_t kStartTicks = DateTime::kUnixEpochTicks + 1'704'067'200LL * DateTime::kTicksPerSecond;

// The whole text must be used up: "12h" reads as 12 but stops after two characters and is refused.
// Empty text makes stod throw, which is caught. The output may have been written even when false
// is returned.
bool ParseDouble(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}

// The line is cut off if it outgrows the buffer. Figures from the player's record read as 0 while
// there is none.
std::string HourLine(double hour) {
  GameData& data = GameData::I();
  const PlayerInfo* player = PlayerInfo::InstanceIfAny();
  char buf[512];
  std::snprintf(buf, sizeof buf, "hour %.0f  %s  money %s  gdp %s  population %lld  buildings %zu  troops %lld  techs %zu",
                hour, ToString(data.currentAge), data.Money().ToString().c_str(),
                player != nullptr ? player->lastGdp.ToString().c_str() : "0",
                static_cast<long long>(player != nullptr ? player->population : 0), Building::allbuildings.size(),
                static_cast<long long>(TroopManager::TotalTroopAmount()), data.allUnLockTechsID.size());
  return buf;
}

}  // namespace

std::optional<AutoplayOptions> ParseAutoplayOptions(const std::vector<std::string>& args, std::string& error) {
  AutoplayOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options come in pairs, so a last argument without a partner is an error: "--hours 12 --seed"
    // reports a missing value for --seed.
    if (i + 1 >= args.size()) {
      error = a.rfind("--", 0) == 0 ? "missing value for " + a : "unknown option " + a;
      return std::nullopt;
    }
    const std::string& v = args[++i];
    if (a == "--hours") {
      // Written as a negated comparison so that "nan", which stod accepts, is refused along with
      // zero and negative hours.
      if (!ParseDouble(v, o.hours) || !(o.hours > 0) || o.hours > 10000) {
        error = "bad value for --hours: " + v;
        return std::nullopt;
      }
    } else if (a == "--seed") {
      double seed = 0;
      // The digits-only test is needed because stoull accepts a minus sign and would turn "-1"
      // into a huge seed.
      if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || !ParseDouble(v, seed)) {
        error = "bad value for --seed: " + v;
        return std::nullopt;
      }
      o.seed = std::stoull(v);
    } else if (a == "--data-dir") {
      o.dataDir = v;
    } else if (a == "--until") {
      if (!TryParse(v, o.until)) {
        error = "bad value for --until: " + v;
        return std::nullopt;
      }
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return o;
}

std::string AutoplaySummary(const AutoPlayStats& stats, double hours, double wallSeconds) {
  GameData& data = GameData::I();
  const PlayerInfo* player = PlayerInfo::InstanceIfAny();
  Json j;
  j["hours"] = hours;
  j["age"] = ToString(data.currentAge);
  Json ages = Json::object();
  for (const auto& [age, hour] : stats.ageHours) ages[age] = hour;
  j["ageHours"] = ages;
  j["money"] = data.Money().ToString();
  j["gdp"] = player != nullptr ? player->lastGdp.ToString() : "0";
  j["buildings"] = static_cast<int64_t>(Building::allbuildings.size());
  j["battlesWon"] = data.legacyData.warWinCount;
  j["battlesFought"] = stats.wars;
  j["sailLines"] = stats.lines;
  j["techsResearched"] = data.allUnLockTechsID.size();
  j["ordersDelivered"] = data.legacyData.tradeMissionCount;
  j["dailyClaimed"] = data.legacyData.missionCompletTime;
  j["missionsDone"] = data.savedAgeMission.size();
  j["builds"] = stats.builds;
  j["upgrades"] = stats.upgrades;
  j["buildingsSold"] = stats.sales;
  j["tutorialSteps"] = stats.guideSteps;
  j["heldBack"] = stats.heldBack;
  // The current age's open missions with their stock: what the run stopped short of.
  Json open = Json::object();
  if (AgeManager* ages = AgeManager::InstanceIfAny())
    for (const AgeMissonSO& m : ages->MissionsOf(data.currentAge))
      if (!ages->IsMissionDone(m.id))
        open[m.resID] = std::to_string(PlayerInfo::GetRes(m.resID)) + "/" + std::to_string(m.amount);
  j["missionsOpen"] = open;
  j["wallSeconds"] = wallSeconds;
  return j.dump();
}

int RunAutoplay(const AutoplayOptions& options, std::ostream& out) {
  const auto wallStart = std::chrono::steady_clock::now();
  std::filesystem::path dir = options.dataDir;
  const bool temporary = dir.empty();
  if (temporary) {
    // The process id keeps parallel runs apart, and clearing the folder removes what an earlier
    // process with the same id may have left, so the world really starts new.
    dir = std::filesystem::temp_directory_path() / ("civ_autoplay_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
  }
  Options game;
  game.headless = true;
  game.dataDir = dir.string();
  game.seed = options.seed;
  if (!PrepareGame(game)) return 2;
  int64_t startTicks = kStartTicks;
  // With a save in the folder the clock starts at least a second after the newest one, so that
  // time does not run backwards for the loaded city.
  if (const int64_t newest = DataManager::NewestSaveTicks(); newest > 0)
    startTicks = std::max(startTicks, newest + DateTime::kTicksPerSecond);
  auto clock = std::make_shared<engine::VirtualWallClock>(startTicks);
  // The virtual clock is installed before the first scene loads, so the game's start already runs
  // on it.
  engine::SetWallClock(clock);
  engine::SceneManager::LoadSceneNow(kFirstScene);

  // One bucket of the economy pass runs per frame: a frame of a twentieth of the pass keeps the pass at its
  // own length.
  constexpr float dt = 1.25f / 20.0f;
  AutoPlayer player;
  const double seconds = options.hours * 3600.0;
  double nextHour = 1;
  bool reached = false;
  while (Time::time() < seconds) {
    engine::FrameLoop::Step(dt);
    // The wall clock moves by the same step as the frame, so calendar time and game time stay
    // together however fast the run goes. The player acts last, on the finished frame.
    clock->Advance(dt);
    player.Step();
    // The second condition waits until Step has recorded the hour of the target age, so the
    // summary contains it.
    if (GameData::IsBound() && GameData::I().currentAge >= options.until && player.stats().ageHours.contains(ToString(options.until))) {
      reached = true;
      break;
    }
    if (Time::time() >= nextHour * 3600.0) {
      if (GameData::IsBound()) out << HourLine(nextHour) << std::endl;
      ++nextHour;
    }
    // The loop ends on game time, which would never arrive if that clock stood still. For one hour
    // of play the limit is 3600 * 4 + 600 = 15000 seconds of real-time clock.
    if (Time::realtimeSinceStartup() > seconds * 4 + 600) break;  // the game clock stopped
  }
  // Taken before the pause and quit messages, so the summary reports the time at which play ended.
  const double hours = Time::time() / 3600.0;
  engine::FrameLoop::SendApplicationPause(true);
  engine::FrameLoop::SendApplicationQuit();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  out << AutoplaySummary(player.stats(), hours, wall) << std::endl;
  engine::FrameLoop::Reset();
  engine::SetWallClock(nullptr);
  if (temporary) {
    // With an error code the removal does not throw, so a folder that can't be deleted does not
    // change the result of the run.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return reached ? 0 : 1;
}

}  // namespace game
