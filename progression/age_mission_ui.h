// One age-mission row of the lord-hall window: the resource, the amount held against the amount asked, a bar,
// and the button that hands the amount in.
#pragma once

#include <string>

#include "engine/ui.h"
#include "progression/age_data.h"

class LongHouseWindow;

class AgeMissionUI : public engine::Component {
 public:
  engine::Text* resName = nullptr;
  engine::Text* needAmount = nullptr;
  engine::Text* currentAmount = nullptr;
  engine::Text* statuText = nullptr;
  engine::Image* progress = nullptr;
  engine::Button* isDoneButton = nullptr;
  std::string currentMissionId;  ///< the mission shown (looked up again when pressed)

  void SetMission(const AgeMissonSO& mission);
  /// Hands the mission in when the stock allows it, then shows the lord-hall window again.
  void OnClick();
  void OnDestroy() override;

  /// The bar of a held amount against the amount asked: 0 to 1, and 0 for an amount of 0 or less.
  static float Fill(int64_t held, int64_t amount);

 private:
  void DoneStatu(const AgeMissonSO& mission);
  void NormalStatu(const AgeMissonSO& mission);
  bool wired_ = false;
};

/// The lord-hall window's mission rows: the row template's content on its frame, and the fill that lists the
/// current age's missions (none in the Steam age).
void WireAgeMissions(LongHouseWindow& hall);
