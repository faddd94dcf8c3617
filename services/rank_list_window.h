// The rank-list window: four tabs of rows as the server sent them, the wait mask of the day's first opening.
#pragma once

#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "services/list_viewport.h"
#include "shell/window_ui.h"

/// One row: its place, the player's name and the score.
class RankListUI : public engine::Component {
 public:
  engine::Text* rank = nullptr;
  engine::Text* name = nullptr;
  engine::Text* num = nullptr;
  void Show(int place, const RankListData& data);
};

/// The first opening of a day submits the four scores and asks for the lists (NetWorkPlyaerMgr's
/// OnOpenRankList); the wait mask stays up until a list arrives, or kWaitSeconds of real time have passed.
/// Every other opening shows the kept lists at once.
class RankListWindw : public WindowInstance<RankListWindw> {
 public:
  using RankMap = engine::OrderedMap<RankListType, std::vector<RankListData>>;
  static constexpr float kWaitSeconds = 15;
  static constexpr float kRowHeight = 64;

  engine::SceneObject* kyRoot = nullptr;     ///< Civilization
  engine::SceneObject* chararoot = nullptr;  ///< Cabinet
  engine::SceneObject* warroot = nullptr;    ///< War
  engine::SceneObject* orderroot = nullptr;  ///< Order
  ListViewport* sr = nullptr;
  engine::Button* kyb = nullptr;
  engine::Button* chb = nullptr;
  engine::Button* wab = nullptr;
  engine::Button* orb = nullptr;
  engine::SceneObject* row = nullptr;  ///< row template
  engine::SceneObject* waitMask = nullptr;
  engine::SceneObject* offlineNote = nullptr;  ///< "not connected", shown while the game has no server
  static constexpr const char* kOfflineText = "未连接到服务器，排行榜暂时无法更新";

  void WindowInit() override;
  void WindowOpen() override;
  void WindowClose() override;
  void OnDestroy() override;

  /// Every kept list shown in its tab and copied into the day's record; lists of other kinds are skipped.
  void OnGetRankList(const RankMap& result);
  /// Replaces the rows under root by one per entry, ranked 1, 2, 3 … in list order.
  void Show(const std::vector<RankListData>& data, engine::SceneObject* root);
  /// Makes a tab's container the visible one.
  void ShowTab(engine::SceneObject* root);
  /// The tab container of a kind; null for a kind the window does not show.
  engine::SceneObject* RootOf(RankListType type) const;

 private:
  engine::Routine WaitTimeout();
  engine::RoutineHandle wait_;
  bool wired_ = false;
};
