// A technology at run time: its discovery condition with the chance roll, and its effects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "progression/tech_data.h"

class TechnologySystem;

/// A condition that decides whether a waiting technology is discovered; the base never holds.
class TechCondition {
 public:
  int32_t chance = 0;           ///< percent, as authored
  int32_t addtionalChance = 0;  ///< written by each check: the bonus from producing more than needed
  virtual ~TechCondition() = default;
  virtual bool CheckUnlock() { return false; }
};

/// Discovered by chance while the player produces more than given amounts of resources.
class ResourcesCheck : public TechCondition {
 public:
  std::vector<Res> resourceNeed;

  /// What the check reads of a resource: its production so far in the economy pass under way.
  using ProduceOf = std::function<int64_t(const std::string& resID)>;

  /// The roll (0 to 100) must fall below this for a discovery: 0 when a needed resource is produced no
  /// more than its amount (a check blocked outright), else chance + the average bonus of the needed
  /// resources, or 80 when that passes 100. Writes addtionalChance.
  int32_t Threshold(const ProduceOf& produced);
  /// Threshold over the player's current pass, then one roll of the technology system when not blocked.
  bool CheckUnlock() override;
  /// "id:amount" of each needed resource, joined by ",".
  std::string ToExcel() const;
};

/// One effect of a technology, applied when it is researched (and again at every load).
class TechAttribute {
 public:
  virtual ~TechAttribute() = default;
  virtual void Append(TechnologySystem& /*system*/) {}
  virtual std::string GetDes() const { return ""; }
};

/// A production bonus on one resource.
class ProductFix : public TechAttribute {
 public:
  std::string resID;
  float rate = 0;  ///< fraction: 0.05 is +5 %
  void Append(TechnologySystem& system) override;
  /// "提高 " + the resource's name + "产量 " + Rate().
  std::string GetDes() const override;
  /// rate × 100 without decimals, then "%".
  std::string Rate() const;
  std::string ToExcel() const;
};

/// A troop attribute bonus; technologies may carry it, but research does nothing with it yet.
class TroopAttributeFix : public TechAttribute {
 public:
  TroopAttributeType type = TroopAttributeType::None;
  float rate = 0;
  std::string ToExcel() const;
};

/// Bonuses on the attributes of one troop kind; described, never applied (no record carries one).
class TechTroopFix : public TechAttribute {
 public:
  TroopType troopType = TroopType::None;
  std::vector<TroopAttributeFix> fix;
  /// Per entry "提高 " + troop name + " " + attribute name + " " + rate × 100, joined by CR LF.
  std::string GetDes() const override;
};

/// One technology, made from its record at every refresh of the technology system.
class Technology {
 public:
  std::string techNanme;
  std::string techDes;
  std::string neededTechName;
  int64_t cost = 0;
  int32_t level = 0;
  TechDiffcult techDiffcult = TechDiffcult::None;
  AgeType age = AgeType::PrimitiveAge;
  std::unique_ptr<TechCondition> showCondition;  ///< null when the record has no condition
  std::vector<std::unique_ptr<TechAttribute>> attributes;  ///< product fixes, then troop fixes, as authored

  void Init(const TechnologySO& so);
  /// Whether the condition holds now (a roll is drawn); false without a condition.
  bool CheckUnlock() { return showCondition != nullptr && showCondition->CheckUnlock(); }
  /// Applies every effect in order.
  void Append(TechnologySystem& system);
};
