// The technology system: the records, the periodic discovery check, research and the summed research bonuses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "progression/tech_data.h"
#include "progression/technology.h"

/// Where the discovery check takes its roll from: the game's random source unless a test scripts it.
class DiscoveryRoll {
 public:
  virtual ~DiscoveryRoll() = default;
  /// A whole number from 0 to 100, both ends included.
  virtual int32_t Roll() = 0;
};

/// Owns every technology: hidden until its prerequisite is researched, then waiting for discovery, then
/// discovered (shown in the technology window), then researched (its effects applied). The saved state is
/// the two name lists of the game record; everything here is rebuilt from them and the records.
class TechnologySystem : public MonoSingleton<TechnologySystem> {
 public:
  std::vector<TechnologySO> techs;  ///< every record, in load order

  // Rebuilt by RefreshTech from the records and the saved lists; never saved.
  std::vector<std::unique_ptr<Technology>> owned;                 ///< one per record
  engine::OrderedMap<std::string, Technology*> allTech;           ///< name → technology (a later record wins)
  engine::OrderedMap<std::string, Technology*> allLockTech;       ///< not researched when the list was built
  std::vector<Technology*> allLockTechList;                       ///< not researched (research removes)
  std::vector<Technology*> currentListeners;                      ///< waiting for discovery
  std::vector<Technology*> allShowenTech;                         ///< discovered, not researched
  engine::OrderedMap<std::string, float> allresourceFix;          ///< resource → summed bonus, in order added

  std::string noneNeedTech = techdata::kNoneNeed;
  engine::Event<> OnNewTechShown;  ///< a check discovered a technology
  int refreshDelay = 30;           ///< clock ticks between two discovery checks
  int currentDelay = 0;            ///< clock ticks since the last check (not saved)
  std::string sb;                  ///< the last discovery message
  DiscoveryRoll* roll = nullptr;   ///< null: the game's random source

  /// Loads the records of the folder "Technology" (a bad file is logged and leaves none).
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- the saved lists, read and replaced through the game record ----
  static const std::vector<std::string>& allUnLockTechsID();
  static void SetAllUnLockTechsID(std::vector<std::string> names);
  static const std::vector<std::string>& allShowenTechName();
  static void SetAllShowenTechName(std::vector<std::string> names);

  /// After a load: the saved lists repaired, then RefreshTech.
  void OnLoad();
  /// Drops duplicates from the researched list and researched names from the discovered list.
  void CheckTechSave();
  /// Rebuilds every list and the bonuses from the records and the saved lists; calling it again gives
  /// the same state (each effect applied once).
  void RefreshTech();
  /// The waiting list again from the technologies not researched.
  void RefreshListenerList();
  void OnTechUnLock() { RefreshListenerList(); }
  /// One discovery check over the waiting technologies.
  void TechCheck();
  /// The clock tick: a discovery check every refreshDelay ticks.
  void DoUpdate();

  /// Research bookkeeping and effects of one technology (the points are the caller's: `progcmd::Research`).
  void OnTechUnLock(Technology* tech);

  void AppendResourcesFix(const std::string& type, float fix);
  /// The summed research bonus of a resource (a fraction); 0 when none.
  float GetFix(const std::string& type) const;
  /// The technologies not yet researched whose prerequisite is id.
  std::vector<Technology*> FindTechWithFront(const std::string& id) const;
  static bool IsTechDone(const std::string& id);
  /// The discovered technology of that name, or null.
  Technology* FindShown(const std::string& name) const;
  /// The toast "我们发现了新的技术“name”请查看科技面板".
  void OnNewTechShow(const std::string& techName);

  /// The roll of the discovery check: 0 to 100.
  static int32_t DrawRoll();

 private:
  bool subscribed_ = false;
};
