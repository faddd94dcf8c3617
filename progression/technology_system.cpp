// The technology system: loading the records, the lists a load derives, discovery checks and research.
#include "progression/technology_system.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "core/record_mend.h"
#include "engine/log.h"
#include "engine/random.h"
#include "progression/guide_manager.h"

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Compares names, not pointers, and drops every match; a name that is absent changes nothing.
void RemoveAll(std::vector<Technology*>& list, const std::string& name) {
  std::erase_if(list, [&](const Technology* t) { return t->techNanme == name; });
}

}  // namespace

// A failed load is logged and leaves the catalogue empty. RefreshTech then yields empty lists, and
// the identity check at the end of the file leaves the saved names alone.
void TechnologySystem::Awake() {
  MonoSingleton<TechnologySystem>::Awake();
  try {
    techs = techdata::LoadTechnologies();
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
    techs.clear();
  }
}

void TechnologySystem::Start() {
  if (GameSaver* saver = GameSaver::InstanceIfAny())
    saver->OnLoadDone.Subscribe(LoadDonePhase::Technology, [this] { OnLoad(); }, this);
  // Only the registered instance refreshes for a new world; a duplicate component does not.
  if (GameSaver* saver = GameSaver::InstanceIfAny(); saver != nullptr && InstanceIfAny() == this)
    saver->OnBoot.Subscribe(BootPhase::NewWorldTechnology, [this] { RefreshTech(); }, this);
  // Guards the clock only: a second handler would advance currentDelay twice per tick and halve
  // the time between checks.
  if (subscribed_) return;
  if (GameTime* t = GameTime::InstanceIfAny()) {
    t->TimePass.Subscribe([this] { DoUpdate(); }, this);
    subscribed_ = true;
  }
}

void TechnologySystem::OnDestroy() {
  if (GameTime* t = GameTime::InstanceIfAny()) t->TimePass.UnsubscribeOwner(this);
  if (GameSaver* saver = GameSaver::InstanceIfAny()) {
    saver->OnLoadDone.UnsubscribeOwner(this);
    saver->OnBoot.UnsubscribeOwner(this);
  }
}

// ---- the saved lists ----

const std::vector<std::string>& TechnologySystem::allUnLockTechsID() { return GameData::I().allUnLockTechsID; }
// Both saved lists are replaced as a whole: a caller copies the list, edits the copy and hands it
// back.
void TechnologySystem::SetAllUnLockTechsID(std::vector<std::string> names) {
  GameData::I().allUnLockTechsID = std::move(names);
}
const std::vector<std::string>& TechnologySystem::allShowenTechName() { return GameData::I().allShowenTechName; }
void TechnologySystem::SetAllShowenTechName(std::vector<std::string> names) {
  GameData::I().allShowenTechName = std::move(names);
}

bool TechnologySystem::IsTechDone(const std::string& id) { return Contains(allUnLockTechsID(), id); }

// ---- load ----

void TechnologySystem::OnLoad() {
  // The mending comes first, since RefreshTech reads both saved lists to sort the technologies.
  CheckTechSave();
  RefreshTech();
}

// Removes repeats from the researched names and takes researched names out of the shown ones,
// keeping the order. Researched A, B, A with shown B, C becomes A, B and C.
void TechnologySystem::CheckTechSave() {
  // A saved list may be long: each name is looked up in a set, not in the list.
  std::vector<std::string> done;
  // The views point into the saved strings themselves, so the saved lists may be replaced only
  // after both loops are done with the set.
  std::unordered_set<std::string_view> doneSet;
  doneSet.reserve(allUnLockTechsID().size());
  for (const std::string& name : allUnLockTechsID())
    if (doneSet.insert(name).second) done.push_back(name);
  std::vector<std::string> shown;
  for (const std::string& name : allShowenTechName())
    if (!doneSet.contains(name)) shown.push_back(name);
  SetAllUnLockTechsID(std::move(done));
  SetAllShowenTechName(std::move(shown));
}

void TechnologySystem::RefreshTech() {
  // Everything below is rebuilt: a second call (a new world after a sale) must not add to the first.
  owned.clear();
  // These containers hold bare pointers to objects that owned has just destroyed, so all are
  // emptied before anything reads them.
  allTech.clear();
  allLockTech.clear();
  allLockTechList.clear();
  currentListeners.clear();
  allShowenTech.clear();
  // Researched technologies append their effects again below; a sum left standing would turn a
  // bonus of 0.05 into 0.10 at the second refresh.
  allresourceFix.clear();

  for (const TechnologySO& so : techs) {
    auto made = std::make_unique<Technology>();
    made->Init(so);
    // Taken before the move; the object stays at its address when owned grows, because only the
    // unique_ptr moves.
    Technology* tech = made.get();
    owned.push_back(std::move(made));
    allTech[tech->techNanme] = tech;
    if (IsTechDone(tech->techNanme)) {
      tech->Append(*this);
    } else {
      allLockTech[tech->techNanme] = tech;
      allLockTechList.push_back(tech);
    }
  }
  const std::vector<std::string>& shownNames = allShowenTechName();
  // A technology waits for discovery when it is neither researched nor shown and its prerequisite
  // is researched or absent.
  for (const auto& [name, tech] : allTech) {
    if (IsTechDone(name) || Contains(shownNames, name)) continue;
    if (tech->neededTechName != noneNeedTech && !IsTechDone(tech->neededTechName)) continue;
    if (std::find(currentListeners.begin(), currentListeners.end(), tech) == currentListeners.end())
      currentListeners.push_back(tech);
  }
  for (const std::string& name : shownNames) {
    Technology* const* tech = allTech.find(name);
    if (tech == nullptr) continue;  // a name no record carries any more stays in the list, unused
    // The saved names may repeat; the lookup lets each technology into the list once.
    if (FindShown(name) == nullptr) allShowenTech.push_back(*tech);
  }
}

// Applies the same waiting rule as RefreshTech, but to the existing objects, so pointers held
// elsewhere stay valid and no bonus is added again.
void TechnologySystem::RefreshListenerList() {
  currentListeners.clear();
  const std::vector<std::string>& shownNames = allShowenTechName();
  for (Technology* tech : allLockTechList) {
    if (IsTechDone(tech->techNanme) || Contains(shownNames, tech->techNanme)) continue;
    if (tech->neededTechName == noneNeedTech || IsTechDone(tech->neededTechName)) currentListeners.push_back(tech);
  }
}

// ---- discovery ----

void TechnologySystem::DoUpdate() {
  // With a refreshDelay of 3, two ticks only count and the third runs the check, after which
  // counting starts over.
  if (++currentDelay < refreshDelay) return;
  currentDelay = 0;
  TechCheck();
}

void TechnologySystem::TechCheck() {
  // Walks a copy: a discovery leaves the waiting list, which must not make the walk skip the next one.
  const std::vector<Technology*> waiting = currentListeners;
  for (Technology* tech : waiting) {
    // The condition is evaluated first, so a roll may be drawn even for a technology that turns
    // out to be shown already.
    if (!tech->CheckUnlock() || FindShown(tech->techNanme) != nullptr) continue;
    allShowenTech.push_back(tech);
    OnNewTechShow(tech->techNanme);
    // Handlers run while the technology is in allShowenTech but not yet in the saved names, which
    // are written after the loop.
    OnNewTechShown.Invoke();
    std::erase(currentListeners, tech);
  }
  // Works on a copy because the getter returns the saved list itself; it is written back once, and
  // only if a name was added.
  std::vector<std::string> names = allShowenTechName();
  bool changed = false;
  for (const Technology* tech : allShowenTech) {
    if (Contains(names, tech->techNanme)) continue;
    names.push_back(tech->techNanme);
    changed = true;
  }
  if (changed) SetAllShowenTechName(std::move(names));
}

void TechnologySystem::OnNewTechShow(const std::string& techName) {
  sb = "我们发现了新的技术“" + techName + "”请查看科技面板";
  notice::Current().Toast(sb);
}

// A replaceable source comes first, else the shared generator. The roll lies between 0 and 100, so
// it has 101 outcomes: a threshold of 80 is met by 0 to 79.
int32_t TechnologySystem::DrawRoll() {
  const TechnologySystem* system = InstanceIfAny();
  if (system != nullptr && system->roll != nullptr) return system->roll->Roll();
  return Random::Range(0, 101);
}

// ---- research ----

void TechnologySystem::OnTechUnLock(Technology* tech) {
  if (tech == nullptr) return;
  const std::string name = tech->techNanme;
  RemoveAll(allShowenTech, name);
  std::vector<std::string> shown = allShowenTechName();
  if (auto it = std::find(shown.begin(), shown.end(), name); it != shown.end()) {
    shown.erase(it);
    SetAllShowenTechName(std::move(shown));
  }
  RemoveAll(currentListeners, name);
  RemoveAll(allLockTechList, name);
  std::vector<std::string> done = allUnLockTechsID();
  done.push_back(name);
  SetAllUnLockTechsID(std::move(done));
  tech->Append(*this);
  // Dependants are sought among the unresearched technologies only, and one that is already
  // waiting is not entered twice.
  for (Technology* next : FindTechWithFront(name))
    if (std::find(currentListeners.begin(), currentListeners.end(), next) == currentListeners.end())
      currentListeners.push_back(next);
  // Comes last, so the guide sees the research, its bonuses and the new waiting list complete.
  GuideManager::Check();
}

// ---- bonuses and lookups ----

void TechnologySystem::AppendResourcesFix(const std::string& type, float fix) { allresourceFix[type] += fix; }

// Returns the summed fraction, or 0 for a resource without any bonus.
float TechnologySystem::GetFix(const std::string& type) const {
  if (allresourceFix.empty()) return 0.0f;
  const float* v = allresourceFix.find(type);
  return v != nullptr ? *v : 0.0f;
}

std::vector<Technology*> TechnologySystem::FindTechWithFront(const std::string& id) const {
  std::vector<Technology*> out;
  for (Technology* tech : allLockTechList)
    if (tech->neededTechName == id) out.push_back(tech);
  return out;
}

// Null when the name is not shown; RefreshTech and TechCheck rely on that to keep the list free of
// repeats.
Technology* TechnologySystem::FindShown(const std::string& name) const {
  for (Technology* tech : allShowenTech)
    if (tech->techNanme == name) return tech;
  return nullptr;
}

namespace {
// A loaded record keeps only the technologies the catalogue knows.
const bool kIdCheck = recordmend::RegisterIdCheck(recordmend::kTechnologyIds, "technologies", [](GameData& d) {
  const TechnologySystem* techs = TechnologySystem::InstanceIfAny();
  // Without a catalogue every name would count as unknown and the player's whole research would be
  // dropped, so the record is then left as it is.
  if (techs == nullptr || techs->techs.empty()) return;
  std::unordered_set<std::string> known;
  for (const TechnologySO& so : techs->techs) known.insert(so.techNanme);
  const auto isKnown = [&](const std::string& id) { return known.contains(id); };
  recordmend::WarnDropped("allUnLockTechsID", recordmend::DropUnknownAndRepeated(d.allUnLockTechsID, isKnown));
  recordmend::WarnDropped("allShowenTechName", recordmend::DropUnknownAndRepeated(d.allShowenTechName, isKnown));
});
}  // namespace
