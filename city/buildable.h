// Anything the player places and upgrades on the map: id, level, the upgrade-price curve and the sell price.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "city/zoom.h"
#include "engine/big_integer.h"
#include "engine/ui.h"

class Cell;
struct PassRules;

/// A placeable on the map. What it is (id, name, kind, figures at level 1) is its template's description,
/// one shared read-only record of the catalogue; what it has become (level, prices, cell) is its own.
class Buildable : public Zoom {
 public:
  /// The description of its template (an empty one until ApplyDef); never null.
  const BuildingDef* def = &BuildingDef::None();
  const PassRules* passRules = nullptr;  ///< the rules of its exact kind, set by the kind registry
  engine::Image* spriteRenderer = nullptr;  ///< the main sprite (made on placed objects)
  BigInteger upGradeCost;                   ///< price of the next level
  BigInteger upGradeCostx5;                 ///< price of the next five levels
  BigInteger upGradeCostx10;                ///< price of every level up to the next multiple of ten
  int64_t level = 1;
  int32_t fixRate = 1;  ///< tier factor max(1, floor(level / 10) + 1)
  Cell* cell = nullptr;
  BigInteger sellPrice;

  // ---- the description ----
  const std::string& bulidngID() const { return def->bulidngID; }  ///< id, also its display key (Chinese text)
  const std::string& bulidngName() const { return def->bulidngName; }  ///< display name
  const std::string& kind() const { return def->kind; }  ///< the data's class name of the template
  const std::string& sprite() const { return def->sprite; }
  int64_t baseMoneyCost() const { return def->baseMoneyCost; }  ///< base build price (derived by the catalogue)
  float powAmount() const { return def->powAmount; }  ///< exponent of the upgrade-price curve (derived)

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

  /// Takes the template's description (the kinds set up the state that starts from it).
  virtual void ApplyDef(const BuildingDef& d);

 protected:
  void RaiseLevel(int64_t by);
  void RaiseLevelToCeil();

 private:
  uint64_t kySetToken_ = 0;
};

// ---- the kinds ----

class Building;

/// How the economy pass runs one exact kind of producing building without a virtual call per rule. A kind
/// whose class overrides one of these rules again (a subclass) registers none: the pass then goes through
/// the virtual functions, which give the same results, only slower.
struct PassRules {
  float baseIndustry = 1;     ///< the kind's GetBaseIndustryRate
  bool drawsManpower = true;  ///< false: the kind's GetWorkPower is 1 and leaves the pool alone
  bool ownFields = true;      ///< the step reads fields the kind adds after the building's (fetched ahead)
  bool resourceRateFix = false;  ///< the kind's ProductIncomeFix is the player's resource rate
  /// The kind's Production, with the stability the kind takes.
  void (*production)(Building& b, float productEffective) = nullptr;
  /// The kind's share of the control-force income while open (null: none).
  int64_t (*controlIncome)(const Building& b) = nullptr;
};

/// One kind of placeable, by the data's kind name ("WorkPlace", "Market" …): how its component is made,
/// its pass rules, and how its own list of placed buildings is emptied when a new map begins.
struct BuildableKind {
  std::string name;
  Buildable* (*make)(engine::SceneObject*) = nullptr;
  const PassRules* pass = nullptr;
  void (*forgetPlaced)() = nullptr;
};

/// A kind joins the registry where it is defined, from a namespace-scope initialiser; returns true.
bool DefineBuildableKind(BuildableKind kind);
/// The defined kind of this class, made by adding the class's component.
template <class T>
bool DefineBuildableKind(const std::string& name, const PassRules* pass = nullptr, void (*forgetPlaced)() = nullptr) {
  return DefineBuildableKind(BuildableKind{
      name, [](engine::SceneObject* o) -> Buildable* { return o->AddComponent<T>(); }, pass, forgetPlaced});
}
/// Replaces a kind until the process state is reset (a test that wants a plain placeable for a kind).
void ReplaceBuildableKind(BuildableKind kind);
bool HasBuildableKind(const std::string& name);
/// The kind in use under the name; null when none is.
const BuildableKind* FindBuildableKind(const std::string& name);
/// The kind's component added to o (its pass rules set on it); null for a kind nobody defined.
Buildable* AddBuildableKind(const std::string& name, engine::SceneObject* o);
/// Every kind's own list of placed buildings emptied.
void ForgetPlacedOfEveryKind();
