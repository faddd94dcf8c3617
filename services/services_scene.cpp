// The online services' objects, and every place where they meet the slot tables of the code below them:
//   Boot().communityRewardStart / communityRewardStop  -> GroupReword
//   Boot().showVersionButton                           -> the version button
//   InfoPanel::totalBattleForce                        <- the chat box's statistics line
#include "services/services_scene.h"

#include "core/boot_hooks.h"
#include "core/game_saver.h"
#include "engine/time.h"
#include "services/content_box.h"
#include "services/group_reword.h"
#include "services/local_log.h"
#include "services/net/net_client_mgr.h"
#include "services/net_work_plyaer_mgr.h"
#include "services/rank_list_window.h"
#include "services/services_ui.h"
#include "services/update_detial_window.h"
#include "shell/info_panel.h"

namespace {

/// Opens the windows of the command line once the game has loaded and, with a server, logged in (or
/// after a few seconds without it), so that what they ask the server for goes out.
class ServicesAutoOpen : public engine::Component {
 public:
  static constexpr double kLoginWait = 5;
  std::vector<std::string> windows;
  engine::Ref<ContentBox> chat;
  engine::Ref<RankListWindw> ranks;
  engine::Ref<UpdateDetialWindow> version;

  void Update() override {
    if (windows.empty()) return;
    GameSaver* saver = GameSaver::InstanceIfAny();
    if (saver == nullptr || !saver->bootDone) return;
    if (loadedAt_ < 0) loadedAt_ = Time::realtimeSinceStartup();
    NetWork::NetWorkPlyaerMgr* net = NetWork::NetWorkPlyaerMgr::I();
    if ((net == nullptr || !net->loggedIn) && Time::realtimeSinceStartup() - loadedAt_ < kLoginWait) return;
    for (const std::string& w : windows) {
      if (w == "chat" && chat) chat->Open();
      if (w == "ranks" && ranks) ranks->Open();
      if (w == "version" && version) version->Show();
    }
    windows.clear();
  }

 private:
  double loadedAt_ = -1;
};

}  // namespace

int64_t ArmyBattleForce() { return InfoPanel::totalBattleForce ? InfoPanel::totalBattleForce() : 0; }

void BuildServicesObjects(engine::Scene& s, const ServicesOptions& options) {
  auto* clientMgr = s.CreateObject("NetClientMgr")->AddComponent<NetClientMgr>();
  clientMgr->serverOverride = options.server;
  auto* net = s.CreateObject("NetWorkPlyaerMgr")->AddComponent<NetWork::NetWorkPlyaerMgr>();
  s.CreateObject("LocalLog")->AddComponent<LocalLog>();
  if (!options.chatOnLogin.empty()) {
    net->OnLoggedIn.Subscribe([net, text = options.chatOnLogin, sent = false]() mutable {
      if (sent) return;
      sent = true;
      net->SendChat(text);
    });
  }

  const ServicesUi ui = BuildServicesUi(s);
  const engine::Ref<GroupReword> reward(ui.reward);
  Boot().communityRewardStart = [reward] {
    if (GroupReword* r = reward.get()) r->StartInit();
  };
  Boot().communityRewardStop = [reward] {
    if (GroupReword* r = reward.get()) r->StopAll();
  };
  const engine::Ref<engine::Button> versionButton(ui.versionButton);
  Boot().showVersionButton = [versionButton](bool show) {
    if (engine::Button* b = versionButton.get()) b->gameObject()->SetActive(show);
  };

  if (!options.open.empty()) {
    auto* opener = s.CreateObject("ServicesAutoOpen")->AddComponent<ServicesAutoOpen>();
    opener->windows = options.open;
    opener->chat = ui.chat;
    opener->ranks = ui.ranks;
    opener->version = ui.version;
  }
}
