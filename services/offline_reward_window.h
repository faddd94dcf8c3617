// The offline reward window: what the time away granted, and the money it offers, plain or threefold for an
// ad.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/big_integer.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/ui.h"

class OfflineRewardWindow : public MonoSingleton<OfflineRewardWindow> {
 public:
  engine::Text* offLineTime = nullptr;
  engine::Text* profitAmountText = nullptr;
  engine::Text* threeTimeAmountText = nullptr;
  BigInteger profitAmount;
  BigInteger threeTimeAmount;
  engine::SceneObject* profitx3 = nullptr;
  engine::SceneObject* rowTemplate = nullptr;  ///< a text row (hidden)
  engine::SceneObject* profitRoot = nullptr;
  std::vector<engine::Button*> buttons;
  engine::SceneObject* window = nullptr;  ///< shown by OnShow, hidden by OnClose
  engine::Event<> OnShow, OnClose;

  /// Builds the window (hidden) under the canvas; its buttons are "Normal" and "Triple".
  static OfflineRewardWindow* Make(engine::SceneObject* canvas);

  /// Fills and opens the window; not shown when nothing was granted and nothing is offered.
  void Show(const std::string& time, const BigInteger& profit, const engine::OrderedMap<std::string, int64_t>& allprofit,
            const engine::OrderedMap<TroopType, int64_t>& troopReward, int64_t techPoint);
  /// The plain amount; once per offer.
  void OnClickNormal();
  /// The threefold amount, through the rewarded-ad entry. Refused at the day's cap, it leaves the window open
  /// with its threefold choice hidden, the plain one still to take; the use that reaches the cap pays the
  /// plain amount.
  void OnClick();
  /// The texts of the rows shown.
  std::vector<std::string> Rows() const;

 private:
  bool offered_ = false;  ///< the money shown is still to take
  void AddRow(const std::string& text);
  void SetButtons(bool usable);
};
