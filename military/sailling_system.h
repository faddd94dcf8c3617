// The sailing trade lines: each pays a fixed cost from the stock every economy pass and yields goods in
// proportion to what it paid and to the sail there is for all lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "military/sailing_data.h"

class SaillingSystem;

/// What a line does; the line's record is saved as it is.
namespace sail {

/// The level's factor on the base values: level × (floor(level / 10) + 1), held within 32 bits.
int32_t LevelFactor(int32_t level);
/// The base values of the line's asset scaled to its level (nothing for a line without an asset).
void Init(SailData& line);
void CalculateLevelFix(SailData& line);
/// Adds levels; the values are scaled again from the base values, once.
void OnUpgrade(SailData& line, int32_t levels);
inline int64_t GetUpgradeCost(const SailData& line) { return line.upgradeCost; }
/// One pass: pays what the stock allows and yields in proportion.
void OnPass(SailData& line, float effective);
/// yield = income × paid share × sail share, single precision, truncated.
void OnProduction(SailData& line, float paidShare, float effective);

}  // namespace sail

class SaillingSystem : public MonoSingleton<SaillingSystem> {
 public:
  static constexpr const char* ASSET_PATH = sailingdata::kSailFolder;
  static constexpr const char* LAND_ASSET_PATH = sailingdata::kLandFolder;

  engine::OrderedMap<std::string, SailResAsset> sailResAssets;
  engine::OrderedMap<std::string, LandAsset> landAsset;
  engine::OrderedMap<std::string, int64_t> sailResBlance;  ///< resource → net flow of the pass over all lines
  engine::Event<> OnSailPass;
  float effectives = 0;  ///< sail ÷ need of the last close, at most 1; 0 while no line needs sail
  int32_t currentSail = 0, sail = 0, sailNeeds = 0;
  /// The sail the fleet brings every pass (a scene setting).
  int32_t fleetSail = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Load();

  /// At the end of the economy pass: every saved line makes its pass, then the windows hear of it.
  void OnPass();
  /// When the pass closes: the balance emptied, the need summed, the share of sail for the next pass.
  void Refresh();
  void AddSail(int32_t amount);
  void AddBlance(const std::string& resId, int64_t v);
  const Res* GetBaseIncome(const std::string& id) const;
  const Res* GetBaseCost(const std::string& id) const;
  void CalculateAllSailNeed();
  void InitAllSailDatas();
  static std::vector<SailData>& sailDatas();

  /// Every land whose age has come joins the discovered lands (once each).
  void DiscoverLands();
  /// Opens the line of these goods: stored at level 1 with its need; false and the reason when it cannot be.
  bool StartLine(const std::string& sailResId, std::string& why);
};
