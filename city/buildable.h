// Anything the player places and upgrades on the map: id, level, the upgrade-price curve and the sell price.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "city/zoom.h"
#include "engine/big_integer.h"
#include "engine/ui.h"

class Cell;

class Buildable : public Zoom {
 public:
  std::string bulidngID;    ///< building id, also its display key (Chinese text)
  std::string bulidngName;  ///< display name
  std::string kind;         ///< the data's class name of the template
  std::string sprite;       ///< sprite id
  engine::Image* spriteRenderer = nullptr;  ///< the main sprite (made on placed objects)
  int64_t baseMoneyCost = 0;                ///< base build price, derived by the catalogue
  BigInteger upGradeCost;                   ///< price of the next level
  BigInteger upGradeCostx5;                 ///< price of the next five levels
  BigInteger upGradeCostx10;                ///< price of every level up to the next multiple of ten
  int64_t level = 1;
  int32_t fixRate = 1;  ///< tier factor max(1, floor(level / 10) + 1)
  Cell* cell = nullptr;
  float powAmount = 0;  ///< exponent of the upgrade-price curve, derived by the catalogue
  BigInteger sellPrice;
  const BuildingDef* def = nullptr;  ///< the data record the template was made from

  void Awake() override;
  void OnDestroy() override;

  /// baseMoneyCost × the civilisation's build-price multiplier, truncated.
  int64_t moneyCost() const;
  /// Levels up to and including the next multiple of ten (10 at level 10, 1 at level 19).
  int64_t NearCell() const;
  /// The neighbours of the building's cell (the enclosing cell's when cell is not set).
  const std::vector<Cell*>& round();

  virtual void OnBuild(bool findadjtion);
  virtual void Upgrade();
  virtual void UpgradeToCeil();
  virtual void Upgradex5();
  virtual void RefreshUpgradeCost();

  /// Copies the template fields of the data record (the kinds add theirs).
  virtual void ApplyDef(const BuildingDef& d);
  /// Copies the figures the catalogue derived into a template onto a placed copy of it.
  virtual void CopyDerived(const Buildable& tmpl);

 protected:
  void RaiseLevel(int64_t by);
  void RaiseLevelToCeil();

 private:
  uint64_t kySetToken_ = 0;
};

/// Makes the component of a data kind on an object; kinds are registered by name ("WorkPlace", "Market" …).
using BuildableMaker = std::function<Buildable*(engine::SceneObject*)>;
/// Registers (or replaces) a kind; the market building registers "Market" over the plain default.
void RegisterBuildableKind(const std::string& kind, BuildableMaker make);
bool HasBuildableKind(const std::string& kind);
/// The kind's component added to o; null for a kind nobody registered.
Buildable* AddBuildableKind(const std::string& kind, engine::SceneObject* o);
