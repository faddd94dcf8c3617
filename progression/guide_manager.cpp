// The tutorial: loading the steps, their goals, resuming after a load, collecting and moving along the chain.
#include "progression/guide_manager.h"

#include <algorithm>

#include "city/building.h"
#include "city/building_cmd.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "progression/guide_ui.h"
#include "progression/technology_system.h"
#include "shell/coin_fx.h"

namespace {
// The tutorial hears of each building built, and checks its step after every build and upgrade.
const bool kBuildingSteps = [] {
  // The id is stored before the check, because BuildGuide::IsDone compares it during that same
  // call. The other way round, a step would be tested against the building before this one.
  citycmd::OnBuilt().Subscribe([](const std::string& id) {
    GuideManager::lastBuildType = id;
    GuideManager::Check();
  });
  // An upgrade leaves lastBuildType alone, so it cannot meet a build step by itself. It matters to
  // LevelGuide, which reads the levels afresh at each check.
  citycmd::OnUpgraded().Subscribe([] { GuideManager::Check(); });
  return true;
}();
}  // namespace

// ---- the steps ----

void Guide::Init(const GuideSO& so) {
  missionType = so.type;
  missionName = so.GuideName;
  missionID = so.missionID;
  reward = so.reward;
  nextMissionID = so.nextMissionID;
  extraReward = so.extraRewards;
}

void Guide::OnDone() {
  PlayerInfo::AddMoney(BigInteger(reward));
  for (const GuideExtraReward& e : extraReward) {
    switch (e.kind) {
      case GuideExtraKind::ShowTeachTip:
        notice::Current().TeachTip(e.title, e.content, e.teachClipId);
        break;
      case GuideExtraKind::UnLockGroup:
        if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->canShowGroup = true;
        break;
    }
  }
}

std::unique_ptr<Guide> Guide::Make(const GuideSO& so) {
  std::unique_ptr<Guide> g;
  // A step of kind None gives null, and Awake leaves such a step out of both containers.
  switch (so.type) {
    case GuideMissionType::Build: g = std::make_unique<BuildGuide>(); break;
    case GuideMissionType::Level: g = std::make_unique<LevelGuide>(); break;
    case GuideMissionType::Res: g = std::make_unique<ResourcesAmountGuide>(); break;
    case GuideMissionType::WarWin: g = std::make_unique<WarWInGuide>(); break;
    case GuideMissionType::CheckTech: g = std::make_unique<TechGuide>(); break;
    case GuideMissionType::Age: g = std::make_unique<AgeGuide>(); break;
    case GuideMissionType::None: return nullptr;
  }
  // A value outside the listed cases passes the switch with g still null, hence the test. Init is
  // virtual and runs on the finished object, so the fields of the derived goal are filled as well
  // as the common ones.
  if (g != nullptr) g->Init(so);
  return g;
}

void BuildGuide::Init(const GuideSO& so) {
  Guide::Init(so);
  buildingID = so.buildingID;
}
bool BuildGuide::IsDone() const {
  // The match is noticed only while lastBuildType still holds this id, so a check has to follow
  // each build before the next one overwrites it. built_ is mutable because the noticing happens
  // inside a const test.
  if (GuideManager::lastBuildType == buildingID) built_ = true;
  return built_;
}

void LevelGuide::Init(const GuideSO& so) {
  Guide::Init(so);
  buildingID = so.buildingID;
  requirelevel = so.targetLevel;
}
bool LevelGuide::IsDone() const {
  const auto it = Building::allBuildingByType.find(buildingID);
  if (it == Building::allBuildingByType.end()) return false;
  // Buildings that stood before the step began count too, so this goal can be met at the moment
  // the step becomes current. An empty list gives false.
  return std::any_of(it->second.begin(), it->second.end(),
                     [this](const Building* b) { return b != nullptr && b->level >= requirelevel; });
}

void ResourcesAmountGuide::Init(const GuideSO& so) {
  Guide::Init(so);
  resID = so.resID;
  amount = so.amount;
}
bool ResourcesAmountGuide::IsDone() const {
  const PlayerInfo* player = PlayerInfo::InstanceIfAny();
  // This is the latest value, not a record of the best one, so a met goal can become unmet again
  // when production falls.
  return player != nullptr && player->GetLastProduce(resID) >= amount;
}

bool WarWInGuide::IsDone() const { return GuideManager::isWarWin; }

void TechGuide::Init(const GuideSO& so) {
  Guide::Init(so);
  techName = so.TechName;
}
bool TechGuide::IsDone() const {
  const std::vector<std::string>& done = TechnologySystem::allUnLockTechsID();
  return std::find(done.begin(), done.end(), techName) != done.end();
}

void AgeGuide::Init(const GuideSO& so) {
  Guide::Init(so);
  age = so.age;
}
// The ages are compared by their enumerator values, so a player who is already past the goal's age
// also meets it.
bool AgeGuide::IsDone() const { return static_cast<int32_t>(PlayerInfo::currentAge()) >= static_cast<int32_t>(age); }

// ---- the manager ----

void GuideManager::Awake() {
  MonoSingleton<GuideManager>::Awake();
  // A repeated Awake must not append the steps a second time.
  if (isLoaded) return;
  isLoaded = true;
  std::vector<GuideSO> steps;
  // If loading throws, the assignment never happens and steps stays empty. InitGuideSystem then
  // finds no first step and hides the panel.
  try {
    steps = guidedata::LoadGuides();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("引导资源无法读取: ") + e.what());
  }
  for (const GuideSO& so : steps) {
    std::unique_ptr<Guide> g = Guide::Make(so);
    if (g == nullptr) continue;
    // The map keeps a plain pointer to an object that allGuide owns. Moving the unique_ptr, or
    // growing the vector later, does not move the Guide itself, so the pointer stays valid while
    // allGuide keeps the step. A later step with a repeated id is stored but cannot be reached by
    // id.
    if (guideList.find(g->missionID) == nullptr) guideList[g->missionID] = g.get();
    allGuide.push_back(std::move(g));
  }
}

void GuideManager::Start() {
  // The handler captures this, so it is registered with this as its owner and OnDestroy can remove
  // it by that owner.
  if (GameSaver* saver = GameSaver::InstanceIfAny())
    saver->OnLoadDone.Subscribe(LoadDonePhase::Tutorial, [this] { InitGuideSystem(); }, this);
}

void GuideManager::OnDestroy() {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnLoadDone.UnsubscribeOwner(this);
}

const Guide* GuideManager::Find(const std::string& id) const {
  Guide* const* g = guideList.find(id);
  return g != nullptr ? *g : nullptr;
}

void GuideManager::Check() {
  ++checks;
  GuideManager* m = InstanceIfAny();
  if (m == nullptr || m->current == nullptr) return;
  const bool done = m->current->IsDone();
  // Both results are passed on, since a goal can also be lost; the panel itself ignores a result
  // that has not changed.
  if (m->ui != nullptr) m->ui->CheckMission(done);
}

const std::string& GuideManager::lastDoneMissionID() { return GameData::I().guideMission; }
void GuideManager::SetLastDoneMissionID(const std::string& id) { GameData::I().guideMission = id; }

void GuideManager::InitGuideSystem() {
  // Cleared first, so that the early return below leaves no step from an earlier load as current.
  current = nullptr;
  // What was built or won before the step became current does not count for it.
  ResetChecker();
  const std::string& last = lastDoneMissionID();
  // A known last id leads to its successor: if the record holds "a" and step "a" names "b" as
  // next, "b" becomes current, and if no step "b" is loaded the tutorial is over. An empty or
  // unknown id starts again from firstId.
  if (const Guide* done = last.empty() ? nullptr : Find(last)) {
    Guide* const* next = guideList.find(done->nextMissionID);
    if (next == nullptr) {
      if (ui != nullptr) ui->Finished();
      return;
    }
    current = *next;
  } else if (Guide* const* first = guideList.find(firstId)) {
    current = *first;
  }
  if (current == nullptr) {
    if (ui != nullptr) ui->Finished();
    return;
  }
  Become(current);
}

void GuideManager::OnDone() {
  // Only a met goal pays, and a step pays once: a second press or a press before the goal does nothing.
  if (current == nullptr || !current->IsDone()) return;
  if (ui != nullptr && ui->doneMission != nullptr && CoinFX::InstanceIfAny() != nullptr) CoinFX::OnShow(ui->doneMission->gameObject());
  // Next replaces current, so the finished step is held here for its reward, its id and its
  // successor.
  Guide* done = current;
  done->OnDone();
  SetLastDoneMissionID(done->missionID);
  Next(done->nextMissionID);
  Check();
}

void GuideManager::Next(const std::string& nextMissionID) {
  // The marks go before Become runs its check. Otherwise, with two steps in a row that ask for the
  // same building, the one build would meet both.
  ResetChecker();
  Guide* const* next = guideList.find(nextMissionID);
  if (next == nullptr) {
    current = nullptr;
    if (ui != nullptr) ui->Finished();
    return;
  }
  Become(*next);
}

void GuideManager::ResetChecker() {
  lastBuildType.clear();
  isWarWin = false;
}

void GuideManager::Become(Guide* step) {
  // The order matters: Check and Poll read current, Begin drops what the step noticed earlier, and
  // Show sets the panel to unmet. The check comes last, so a goal that is already met enables the
  // button at once.
  current = step;
  step->Begin();
  if (ui != nullptr) ui->Show(*step);
  // One routine serves every polled step in a row: it ends by itself at the first step that is not polled.
  if (Polled(step) && !IsPolling()) polling_ = StartCoroutine(Poll());
  Check();
}

// Production and research steps are looked at on a timer; the other kinds rely on somebody calling
// Check.
bool GuideManager::Polled(const Guide* g) {
  return g != nullptr && (g->missionType == GuideMissionType::Res || g->missionType == GuideMissionType::CheckTech);
}

engine::Routine GuideManager::Poll() {
  // current is read again after each wait, so the routine follows the chain from one polled step
  // to the next. If the chain leaves and re-enters polled steps within a single wait, the same
  // routine simply carries on.
  while (Polled(current)) {
    Check();
    co_await engine::WaitForSeconds(pollSeconds);
  }
}
