// The support-reward shop: support points (one per rewarded ad) buy authored rewards, each a building that
// joins the buildable list for good. Bought rewards are kept as ids in the legacy record and applied again
// after every load.
#pragma once

#include <string>
#include <vector>

#include "city/data_checks.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

/// One authored reward of the folder "SupportReward": a building unlocked for good.
struct BuildingSReward {
  std::string rewardID;
  std::string title;
  std::string des;
  int32_t price = 0;  ///< support points
  std::string buildingID;
};

namespace supportdata {
inline constexpr const char* kFolder = "SupportReward";
/// Every reward of the data folder, in load order. Throws AssetError naming the file and the field.
std::vector<BuildingSReward> LoadRewards();

struct SupportCheckReport {
  std::vector<std::string> errors;  ///< each names the record and the field
  size_t rewards = 0;
  bool ok() const { return errors.empty(); }
};
/// Checks the rewards under the current data path: unique ids, and a building the catalogue's data defines.
SupportCheckReport CheckSupportData(const citydata::BuildingCatalogue& catalogue = citydata::LoadCatalogue());
}  // namespace supportdata

class BuyRewardPanel;

class SupportRewardManager : public MonoSingleton<SupportRewardManager> {
 public:
  std::vector<BuildingSReward> allSupportReward;                  ///< by price, ascending
  engine::OrderedMap<std::string, BuildingSReward> rewardDic;  ///< a later asset with the same id replaces
  BuyRewardPanel* panel = nullptr;

  /// Loads the rewards (a bad folder is logged and leaves none).
  void Awake() override;
  /// Opens the shop.
  void Show();
  /// The shop's points and rows, as they stand.
  void Refresh();
  /// At load: every bought reward applied again, in order; an id without an asset is logged and skipped.
  void InitFormData(const std::vector<std::string>& ids);
  // A purchase is the command `progcmd::BuySupportReward`.
  const BuildingSReward* Find(const std::string& rewardID) const { return rewardDic.find(rewardID); }

  /// The reward's building joins the buildable list (once); announce queues its unlock toast.
  static void OnReward(const BuildingSReward& reward, bool announce);
};

/// One row of the shop: title, description, price, the buy button and the "owned" mask.
class BuyRewardUI : public engine::Component {
 public:
  engine::Text* title = nullptr;
  engine::Text* des = nullptr;
  engine::Text* price = nullptr;
  engine::Button* buyButton = nullptr;
  engine::SceneObject* ownMask = nullptr;
  std::string current;  ///< the reward's id

  void Init(const BuildingSReward& target);
  void OnBuy();
};

class BuyRewardPanel : public WindowUI {
 public:
  engine::SceneObject* panel = nullptr;
  engine::Text* supportPoint = nullptr;
  engine::SceneObject* root = nullptr;  ///< parent of the rows

  void Build();
  void Awake() override;
  void WindowOpen() override;
  /// The rows anew, one per reward in the shop's order.
  void ShowRows(const std::vector<BuildingSReward>& rewards);
};

/// The shop's panel under a parent (its canvas), hidden until opened.
BuyRewardPanel* MakeBuyRewardPanel(engine::SceneObject* parent);

namespace supportdata {
inline const bool kDataCheck = citydata::RegisterDataCheck(100, "support rewards", [](const citydata::BuildingCatalogue& catalogue) {
  const auto r = CheckSupportData(catalogue);
  return citydata::DataCheckResult{r.errors, {{r.rewards, "support rewards"}}};
});
}  // namespace supportdata
