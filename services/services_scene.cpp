// The online services' objects.
#include "services/services_scene.h"

#include "services/local_log.h"
#include "services/net/net_client_mgr.h"
#include "services/net_work_plyaer_mgr.h"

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
}
