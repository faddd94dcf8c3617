// The player's army: troop templates, limits set by the military buildings, attributes and battle force.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "military/military_data.h"
#include "military/troop.h"

class TroopManager : public MonoSingleton<TroopManager> {
 public:
  Troop none;  ///< the empty template of kinds without one
  engine::OrderedMap<TroopType, Troop> troopList;
  engine::OrderedMap<TroopType, std::string> troopSprite;
  engine::OrderedMap<TroopType, AgeType> troopAge;
  /// Limit by kind, rebuilt from the open military buildings; in memory only.
  TroopAmounts troopsLimit;
  TroopAmounts troopByAmountCacah;  ///< scratch table of GetReword
  int64_t totalBattleForce = 0;     ///< the last force computed
  bool showDetial = false;

  /// The saved army and the kinds ever enabled, in the live record.
  static std::vector<Troop>& playerTroops();
  static std::vector<TroopType>& allknownTroops();

  void Awake() override;
  /// Reads the troop kinds of the data folder; each later asset of a kind replaces the earlier one. A bad
  /// asset file is logged and leaves no template.
  void Load();

  const Troop& GetTroop(TroopType type) const;
  std::string GetTroopName(TroopType type) const;
  /// Picture id of the kind; "" when none.
  std::string GetSprite(TroopType type) const;
  int64_t GetTroopLimit(TroopType type) const;
  static int64_t GetTroopAmount(TroopType key);

  /// Template values (hp, speed, combat, name) copied onto the group.
  void SetAttribute(Troop& target) const;
  /// The same, with the kind's legacy upgrade added.
  void SetPlayerAttribute(Troop& target) const;
  Troop GetTroopAttrubute(TroopType type) const;
  void RefreshPlayerAttribure();
  void RefreshPlayerAttribure(std::vector<Troop>& troops) const;

  static int64_t Calculate(const std::vector<Troop>& troops) { return troop::CalculateBattleForce(troops); }
  /// Refreshes the army's attributes, then sums its force.
  int64_t TotalBattleForce();
  /// The scene's army's TotalBattleForce; 0 in a scene without an army.
  static int64_t ArmyBattleForce() {
    TroopManager* army = InstanceIfAny();
    return army != nullptr ? army->TotalBattleForce() : 0;
  }
  int64_t GetBattleForce(std::vector<Troop>& troops);
  static int64_t TotalTroopAmount();
  /// Force of a full army: every limited kind at its limit, with the player's attributes.
  int64_t FixbattleForce() const;

  /// Rebuilds the limits from the open military buildings; their kinds become known.
  void RefreshLimits();
  /// Adds trained troops: refused for a kind at or above its limit, never capped otherwise; a kind
  /// without a limit is always taken.
  void AddTroops(TroopType type, int64_t amount);
  /// The first entry of each kind loses n (never below 0).
  static void PlayerMinus(const TroopAmounts& amounts);
  /// The army becomes exactly these amounts, each kind capped at its limit. A kind without a limit keeps
  /// its whole amount.
  void PlayerAdd(const TroopAmounts& amounts);
  /// A battle's outcome: each kind sent loses what did not come back, then is capped at its limit (a kind
  /// without a limit is not capped). Troops trained meanwhile stay.
  void ReturnFromBattle(const TroopAmounts& sent, const TroopAmounts& survivors);
  /// Troops worth `min` minutes of production, for the kinds the army holds, each capped at its limit (a
  /// kind without a limit is not capped).
  void GetReword(int min);

 private:
  /// Amount capped at the kind's limit; a kind without a limit is left as it is.
  void CapAtLimit(Troop& t) const;
};

/// Attack kind and age of each troop kind; the first asset of a kind wins.
class TroopAssetMgr : public MonoSingleton<TroopAssetMgr> {
 public:
  static constexpr const char* PATH = militarydata::kTroopFolder;
  engine::OrderedMap<TroopType, TroopSO> dictionary;
  engine::OrderedMap<TroopType, AttackType> attd;

  void Awake() override;
  void Load();
  AttackType GetAttackType(TroopType t) const;
  /// The kind's age as a number; 0 without an asset.
  int64_t GetAge(TroopType t) const;
};
