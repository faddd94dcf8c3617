// Scene builders: which objects each scene holds and how their fields are wired.
#include "app/game/game_scenes.h"

#include "core/boot_hooks.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/load_scence.h"
#include "core/loading_text.h"
#include "core/player_info.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace game {

namespace {

template <class T>
T* Make(engine::Scene& s, const std::string& name, engine::SceneObject* parent = nullptr) {
  return s.CreateObject(name, parent)->AddComponent<T>();
}

void BuildFirstScene(engine::Scene& s, const SceneOptions& options) {
  auto* loader = Make<LoadScence>(s, "LoadScence");
  s.CreateObject("FirstScene")->AddComponent<FirstScene>();
  loader->scenceName = kGameScene;
  loader->loading = s.CreateObject("Loading");
  loader->loading->SetActive(false);
  engine::SceneObject* check = s.CreateObject("FangChenMi");
  loader->_fangChenMiFirstOnly = check->AddComponent<FangChenMiFirstOnly>();
  check->SetActive(false);
  loader->failNotice = s.CreateObject("FangChenMiFail");
  loader->failNotice->SetActive(false);
  loader->protical = s.CreateObject("Protical");
  loader->enterBtn = s.CreateObject("EnterButton", loader->protical)->AddComponent<engine::Button>();
  loader->protical->SetActive(false);
  LoadScence::autoConsent = options.headless;
}

void BuildGameScene(engine::Scene& s) {
  // GameSaver first: its constructor makes the live record that every later object may read.
  auto* saver = Make<GameSaver>(s, "GameSaver");
  auto* time = Make<GameTime>(s, "GameTime");
  auto* player = Make<PlayerInfo>(s, "PlayerInfo");
  time->playerInfo = player;
  Make<GolboSetting>(s, "GolboSetting");
  Make<GameManager>(s, "GameManager");

  auto* lowSwitch = Make<LowPreformanceSwtich>(s, "LowPreformanceSwtich");
  lowSwitch->on = s.CreateObject("LowOn", lowSwitch->gameObject());
  lowSwitch->off = s.CreateObject("LowOff", lowSwitch->gameObject());

  engine::SceneObject* mask = s.CreateObject("LoadingMask");
  saver->loadingMask = mask;
  auto* loading = mask->AddComponent<LoadingDeltialText>();
  loading->loadingDetial = s.CreateObject("Detail", mask)->AddComponent<engine::Text>();
  loading->progressText = s.CreateObject("Percent", mask)->AddComponent<engine::Text>();
  loading->progress = s.CreateObject("Bar", mask)->AddComponent<engine::Image>();
  loading->tips = s.CreateObject("Tip", mask)->AddComponent<engine::Text>();
  loading->tipStrs = {
      "建筑每一轮都会生产和消耗资源", "市场价格会起伏，高价时出售更划算", "稳定度来自控制力",
      "升级建筑可以提高产量", "完成时代任务进入新的时代",
  };

  engine::SceneObject* status = s.CreateObject("StatusBar");
  player->gdp = s.CreateObject("GDP", status)->AddComponent<engine::Text>();
  player->lossText = s.CreateObject("Loss", status)->AddComponent<engine::Text>();
  player->repairMask = s.CreateObject("RepairMask");
  player->repairMask->SetActive(false);
}

}  // namespace

void RegisterGameScenes(const SceneOptions& options) {
  engine::SceneManager::RegisterScene(kFirstScene, [options](engine::Scene& s) { BuildFirstScene(s, options); });
  engine::SceneManager::RegisterScene(kGameScene, [](engine::Scene& s) { BuildGameScene(s); });
}

}  // namespace game
