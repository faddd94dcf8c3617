// The rank-list window.
#include "services/rank_list_window.h"

#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "engine/log.h"
#include "services/net_work_plyaer_mgr.h"
#include "shell/sound_manager.h"

namespace {

// Shows the four rank lists, one pooled row per entry. Opening either asks the client for new
// lists under the wait mask or draws the kept ones at once; the server's answer, the timeout and
// the direct path all end in OnGetRankList, which lowers the mask, stops the timer and passes each
// list to Show. The registration here maps a cloned row's three text pointers to the clone's own
// texts, so that filling one row does not write into the template.
const bool kRankRowCopy =
    ComponentCopy::Register<RankListUI>([](const RankListUI& from, RankListUI& to, const CloneMap& map) {
      to.rank = map(from.rank);
      to.name = map(from.name);
      to.num = map(from.num);
    });

void ClickSound() {
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayButtonClick();
}

}  // namespace

void RankListUI::Show(int place, const RankListData& data) {
  if (rank != nullptr) rank->text = std::to_string(place);
  if (name != nullptr) name->text = data.name;
  if (num != nullptr) num->text = FormatEx::Format(data.amount);
}

void RankListWindw::WindowInit() {
  WindowInstance<RankListWindw>::WindowInit();
  // A second init must not subscribe again, or one press would run its handler twice.
  if (wired_) return;
  wired_ = true;
  const std::pair<engine::Button*, engine::SceneObject*> tabs[] = {
      {kyb, kyRoot}, {chb, chararoot}, {wab, warroot}, {orb, orderroot}};
  // The container pointer is captured by value, since the array is gone by the time a tab is
  // pressed.
  for (const auto& [button, container] : tabs)
    if (button != nullptr)
      button->onClick.Subscribe(
          [this, container = container] {
            ClickSound();
            ShowTab(container);
          },
          this);
}

void RankListWindw::OnDestroy() {
  // A button can be gone before the window is, hence both checks.
  for (engine::Button* b : {kyb, chb, wab, orb})
    if (b != nullptr && !b->destroyed()) b->onClick.UnsubscribeOwner(this);
  WindowInstance<RankListWindw>::OnDestroy();
}

void RankListWindw::WindowOpen() {
  WindowInstance<RankListWindw>::WindowOpen();
  ClickSound();
  NetWork::NetWorkPlyaerMgr* net = NetWork::NetWorkPlyaerMgr::I();
  // Offline the lists are the last ones kept (or none): the window says why nothing new comes.
  if (offlineNote != nullptr) offlineNote->SetActive(net == nullptr || !net->loggedIn);
  // The order matters: once the day is recorded, OnOpenRankList is not called and nothing is
  // asked. If it answers false, the kept lists are drawn below.
  if (!GameData::I().dailyMissionData.hasRecorded && net != nullptr && net->OnOpenRankList()) {
    if (waitMask != nullptr) waitMask->SetActive(true);
    // Drops a timer left from an earlier opening, so this wait gets its full 15 seconds.
    StopCoroutine(wait_);
    wait_ = StartCoroutine(WaitTimeout());
    return;
  }
  OnGetRankList(GameData::I().allRanks);
}

void RankListWindw::WindowClose() {
  ClickSound();
  StopCoroutine(wait_);
}

engine::Routine RankListWindw::WaitTimeout() {
  co_await engine::WaitForSecondsRealtime(kWaitSeconds);
  // A lowered mask means the lists were already drawn.
  if (waitMask == nullptr || !waitMask->activeSelf()) co_return;
  Debug::LogWarning("排行榜等待超时");
  OnGetRankList(GameData::I().allRanks);
}

engine::SceneObject* RankListWindw::RootOf(RankListType type) const {
  switch (type) {
    case RankListType::Civilization: return kyRoot;
    case RankListType::War: return warroot;
    case RankListType::Order: return orderroot;
    case RankListType::Cabinet: return chararoot;
    default: return nullptr;
  }
}

void RankListWindw::OnGetRankList(const RankMap& result) {
  if (waitMask != nullptr) waitMask->SetActive(false);
  StopCoroutine(wait_);
  // The lists are shown from the record's own map; no copy of them goes into the day's record, which
  // would store every list twice in each save.
  if (offlineNote != nullptr)
    if (NetWork::NetWorkPlyaerMgr* net = NetWork::NetWorkPlyaerMgr::I(); net != nullptr && net->loggedIn)
      offlineNote->SetActive(false);
  // A kind absent from the result keeps the rows its tab already has.
  for (const auto& [type, list] : result) {
    engine::SceneObject* container = RootOf(type);
    if (container == nullptr) continue;
    Show(list, container);
  }
}

void RankListWindw::Show(const std::vector<RankListData>& data, engine::SceneObject* container) {
  if (container == nullptr) return;
  GameObjectPool* pool = GameObjectPool::Instance();
  pool->CollectChildren(container);
  if (row != nullptr) {
    int place = 0;
    for (const RankListData& entry : data) {
      engine::SceneObject* o = pool->Create(row, container);
      RankListUI* ui = o != nullptr ? o->GetComponent<RankListUI>() : nullptr;
      // The place advances only when a row was made, so the numbers shown have no gaps.
      if (ui != nullptr) ui->Show(++place, entry);
    }
  }
  // Only the container now being scrolled is laid out here; ShowTab hands over the others.
  if (sr != nullptr && sr->content == container) sr->Layout();
}

void RankListWindw::ShowTab(engine::SceneObject* container) {
  for (engine::SceneObject* tab : {kyRoot, chararoot, warroot, orderroot})
    if (tab != nullptr) tab->SetActive(tab == container);
  if (sr != nullptr) sr->SetContent(container);
}
