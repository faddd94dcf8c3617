// The online services' objects in the game scene: the connection, the game-server client, the debug switch,
// the mail reporter, the notifications and the services' windows.
#include "services/services_scene.h"

#include "core/game_saver.h"
#include "engine/time.h"
#include "services/ad_reward_windows.h"
#include "services/content_box.h"
#include "services/devtools/send_mail.h"
#include "services/fang_chen_mi.h"
#include "services/local_log.h"
#include "services/net/net_client_mgr.h"
#include "services/net_work_plyaer_mgr.h"
#include "services/noti_manager.h"
#include "services/rank_list_window.h"
#include "services/services_ui.h"
#include "services/update_detial_window.h"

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

void BuildServicesObjects(engine::Scene& s, const ServicesOptions& options) {
  s.CreateObject("NotiManager")->AddComponent<NotiManager>();
  s.CreateObject("SendMail")->AddComponent<SendMail>();
  auto* clientMgr = s.CreateObject("NetClientMgr")->AddComponent<NetClientMgr>();
  clientMgr->serverOverride = options.server;
  auto* net = s.CreateObject("NetWorkPlyaerMgr")->AddComponent<NetWork::NetWorkPlyaerMgr>();
  s.CreateObject("LocalLog")->AddComponent<LocalLog>();
  s.CreateObject("FangChenMiMain")->AddComponent<FangChenMiMain>();
  BuildAdsObjects(s, options.headless);
  if (!options.chatOnLogin.empty()) {
    net->OnLoggedIn.Subscribe([net, text = options.chatOnLogin, sent = false]() mutable {
      if (sent) return;
      sent = true;
      net->SendChat(text);
    });
  }

  // The community reward is found by the load through its singleton; the version button is the boot's to
  // show after a newer build loaded the game.
  const ServicesUi ui = BuildServicesUi(s);
  if (GameSaver* saver = s.FindObjectOfType<GameSaver>(); saver != nullptr && ui.versionButton != nullptr)
    saver->versionButton = ui.versionButton->gameObject();

  if (!options.open.empty()) {
    auto* opener = s.CreateObject("ServicesAutoOpen")->AddComponent<ServicesAutoOpen>();
    opener->windows = options.open;
    opener->chat = ui.chat;
    opener->ranks = ui.ranks;
    opener->version = ui.version;
  }
}
