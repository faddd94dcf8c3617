// Noble ranks and offices: power raises the rank, each rank opens offices, seated officials raise the
// production of their resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/ui.h"
#include "progression/official_data.h"

class CharacterSelect;

/// The rank rules, the office table and the bonuses of the seated officials. Its saved state is the record's
/// `officalData`, read afresh through GameData::I() each time (a load replaces the record).
///
/// An office holds its official by id: `characterList` keeps a copy of the official for the save file, but
/// every read goes to the one entry of `allCharacter` with that id, and RefreshFix writes that entry back
/// into the copy, so an upgrade reaches the seated official after a load too.
class OfficialManager : public MonoSingleton<OfficialManager> {
 public:
  std::vector<OfficalAsset> allOffAss;
  engine::OrderedMap<OfficalLevel, std::vector<std::string>> allOffCount;  ///< rank → offices, emperor first
  engine::OrderedMap<std::string, float> allResFix;                        ///< resource → seated officials' bonus
  float globalEffviveAddition = 0;  ///< the cabinet's bonus on every resource (a fraction)
  // Power thresholds of ranks 2 to 7.
  int32_t ziAmount = 500, boAmount = 2000, houAmount = 6000, gongAmount = 15000, wangAmount = 40000,
          huangAmount = 100000;
  std::string currentSelectOffice;  ///< the office chosen in the panel, target of the next seating
  std::string tempSelect;           ///< id of the official that sat there when it was chosen; "" for nobody
  CharacterSelect* characterSelect = nullptr;

  // The office panel.
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* root = nullptr;         ///< parent of the rank rows
  engine::SceneObject* rowTemplate = nullptr;  ///< an OfficalLayout row (hidden)
  engine::Image* powerProgress = nullptr;
  engine::Text* currentLevel = nullptr;
  engine::Text* currentPower = nullptr;
  engine::Text* persige = nullptr;          ///< the prestige, beside the power
  engine::Text* globalLevelText = nullptr;  ///< a rank title shown outside the panel (optional)

  engine::Event<OfficalLevel> OnRankUp;  ///< the rank rose to this one

  /// How a rank's row of the panel shows its offices: the officials' windows set it once, before any scene is
  /// built (without them the rows stay empty).
  static inline void (*showRankRow)(engine::SceneObject* row, const std::vector<std::string>& offices, int rank) = nullptr;

  static OfficalData& Data();

  /// Loads the office assets ("Off") and builds the office table, emperor's rank first.
  void Awake() override;
  /// Joins the boot's last step (Load, in the officials' phase).
  void Start() override;
  void OnDestroy() override;

  /// Adds power (saturating), then one rank check.
  void AddPower(int amount);
  /// Raises the rank by one step when the power reaches the next threshold.
  void CheckPower();
  /// The threshold of the rank after r; 0 for none.
  int32_t NextThreshold(int r) const;
  /// "男爵" to "皇帝" for 1 to 7; "爵位" otherwise.
  static std::string GetName(int officalLevel);
  /// Opens the offices of every rank up to the current one.
  void UnLockOffice();
  static bool IsUnlock(const std::string& offId);

  /// The official seated in office s (the entry of allCharacter), or null. The pointer is for use at once:
  /// the list may move when it grows.
  static Character* GetCharacter(const std::string& s);
  static bool IsOnOffice(const Character& character);
  /// The first office, in table order, holding the official; "" for none.
  static std::string GetOfficeByCharacter(const Character& character);
  // Seating an official is the command `progcmd::SeatOfficial`.
  void DisEquipOff(const std::string& targetOffice);
  void DisEquipOff();
  /// The bonuses again from the seated officials.
  void RefreshFix();
  float GetFix(const std::string& type) const;

  void Open();
  /// While the panel is open, its rank, power and prestige follow the record (a recruit or a battle elsewhere).
  void Update() override;
  /// The rank, the power bar, the power and the prestige.
  void ShowFigures();
  /// The office panel again: one row per rank, the power bar, the rank and the power.
  void Init();
  /// After the boot's load (the officials' phase of GameSaver::OnLoadDone): the record's rank, limit and officials made sound, offices opened, bonuses.
  void Load();
  /// The sale of a civilisation: the record's OnreStart (rank 1, power 0, no office open, nobody seated;
  /// officials and prestige stay), then the bonuses and the rank title again.
  void ReStart();
  void Close();
};

/// A granted or loaded official brought into the ranges the game knows: level 1 to 5, rarity 0 to 5.
void ClampOfficial(Character& character);
