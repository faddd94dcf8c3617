// The community reward: for a short time after loading, a button offers a one-time money reward claimed
// with the community's pass code; two further codes typed into the same box are for the makers.
#pragma once

#include <cstdint>
#include <string>

#include "core/game_types.h"
#include "engine/big_integer.h"
#include "engine/json.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

/// The pass codes: the record under the key "groupReward" of the settings file; an absent field keeps its
/// default. An empty code is switched off (no input matches it): so the developer panel's code, empty by
/// default, opens nothing until the settings give one.
struct GroupRewardSettings {
  std::string passCode = "wenmingqun";            ///< claims the community reward
  std::string grantPassCode = "tuqirexanvolmepsa";  ///< grants kGrantMoney
  std::string cheatPassCode;                        ///< opens the developer panel

  static constexpr const char* kKey = "groupReward";
  /// The settings file's record over the defaults; a record that cannot be read is logged and ignored.
  static GroupRewardSettings Load();
};
CIV_RECORD(GroupRewardSettings, passCode, grantPassCode, cheatPassCode)

/// The offer on show.
class GroupRewardUI : public engine::Component {
 public:
  engine::Text* amount = nullptr;
  BigInteger money;
};

class GroupReword : public MonoSingleton<GroupReword> {
 public:
  static constexpr float kCheckSeconds = 1;    ///< game seconds between two checks of the offer
  static constexpr float kShowSeconds = 120;   ///< real seconds after loading that the button may show
  static constexpr int32_t kMinSaves = 9;      ///< the button needs a game saved more often than this
  static constexpr int64_t kGrantMoney = 20'000'000'000;

  std::string passCode, grantPassCode, cheatPassCode;  ///< from the settings, on wake
  engine::InputField* inputField = nullptr;
  GroupRewardUI* groupui = nullptr;
  engine::SceneObject* rewardButton = nullptr;
  engine::SceneObject* rewardMask = nullptr;  ///< the reward box
  engine::SceneObject* cheatMode = nullptr;   ///< the developer panel, when the game has one
  engine::SceneObject* error = nullptr;       ///< the wrong-code notice

  void Awake() override;
  /// Joins the boot: the check of a reward not taken, the stop of a taken one.
  void Start() override;
  void OnDestroy() override;

  /// After loading a game that has not claimed the reward: hides the button and starts the check and the
  /// hide timer.
  void StartInit();
  /// After loading a game that has claimed it: no routines, no button.
  void StopAll();
  /// Sets the offer by the current age and shows the button when the game qualifies.
  void ShowGroupReward();
  /// The code typed into the box.
  void CheckPassCode();
  void OnReward();
  void OnRewardAdm();
  /// The reward box opened or closed by its buttons.
  void OpenBox();
  void CloseBox();

  /// The offer of an age.
  static BigInteger RewardFor(AgeType age);

 private:
  engine::Routine Check();
  engine::Routine HideTimer();
  void HideAll();
};
