// Scene builders: which objects each scene holds and how their fields are wired.
#include "app/game/game_scenes.h"

#include "app/game/map_painter.h"
#include "app/game/window_runner.h"
#include "city/city_scene.h"
#include "city/city_ui_scene.h"
#include "city/map_visuals.h"
#include "city/market_scene.h"
#include "core/backups.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/load_scence.h"
#include "core/loading_text.h"
#include "core/player_info.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "engine/ui_build.h"
#include "military/military_scene.h"
#include "progression/progression_scene.h"
#include "shell/backup_window.h"
#include "shell/shell_scene.h"
#include "services/fang_chen_mi.h"
#include "services/services_scene.h"

namespace game {

namespace {

// Returns the new component rather than its object, so callers can wire fields straight away and
// reach the object through gameObject(). Without a parent argument, CreateObject is given null.
template <class T>
T* Make(engine::Scene& s, const std::string& name, engine::SceneObject* parent = nullptr) {
  return s.CreateObject(name, parent)->AddComponent<T>();
}

// Builds the launch scene around one LoadScence, which is handed pointers to the panels made here.
// The loading, check, failure and consent objects all start inactive, so nothing shows until
// something activates them.
void BuildFirstScene(engine::Scene& s, const SceneOptions& options) {
  auto* loader = Make<LoadScence>(s, "LoadScence");
  s.CreateObject("FirstScene")->AddComponent<FirstScene>();
  // This has to be the exact name RegisterGameScenes registers the game scene under, hence the
  // shared constant.
  loader->scenceName = kGameScene;
  loader->loading = s.CreateObject("Loading");
  loader->loading->SetActive(false);
  engine::SceneObject* check = s.CreateObject("FangChenMi");
  loader->_fangChenMiFirstOnly = check->AddComponent<FangChenMiFirstOnly>();
  check->SetActive(false);
  loader->failNotice = s.CreateObject("FangChenMiFail");
  loader->failNotice->SetActive(false);
  loader->protical = s.CreateObject("Protical");
  // The button is a child of the consent panel, so switching the panel off on the next line hides
  // it as well.
  loader->enterBtn = s.CreateObject("EnterButton", loader->protical)->AddComponent<engine::Button>();
  loader->protical->SetActive(false);
  // The consent panel is a stand-in until the platform login exists: consent is given as if pressed.
  (void)options;
  // A static flag, not a field of this loader: it outlives the scene, and it is set whatever
  // options.headless says.
  LoadScence::autoConsent = true;
}

// Builds the game scene in dependency order: managers, camera and canvas, status bar, loading
// screen, then the builders of the other modules, some of which use objects made earlier here.
void BuildGameScene(engine::Scene& s, const SceneOptions& options) {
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

  // The camera over the map and the interface canvas (720 × 1280 reference units, origin top-left).
  engine::SceneObject* cam = s.CreateObject("Main Camera");
  auto* camera = cam->AddComponent<engine::Camera>();
  cam->AddComponent<engine::PinchZoomCamera>()->camera = camera;
  // Sort order 0 puts this canvas below the loading canvas, which is made with 100.
  engine::Canvas* canvas = engine::ui::MakeCanvas("Canvas", 0);
  engine::SceneObject* ui = canvas->gameObject();

  engine::SceneObject* status = engine::ui::MakePanel(ui, "StatusBar", {0, 0, 720, 96}, Color::FromBytes(0x16, 0x19, 0x20))->gameObject();
  player->gdp = engine::ui::MakeText(status, "GDP", {16, 8, 340, 40}, "", 26, Color::white(), engine::TextAnchor::MiddleLeft);
  // The bar is 96 high: the GDP row covers 8 to 48 and this row 52 to 88, so both fit without
  // overlapping.
  engine::Text* loss =
      engine::ui::MakeText(status, "Loss", {16, 52, 688, 36}, "", 22, Color(1, 0.45f, 0.4f, 1), engine::TextAnchor::MiddleLeft);
  // The lambda keeps a raw pointer to the text, so it must not run once that text is destroyed.
  player->OnShortageLine.Subscribe([loss](const std::string& line) { loss->text = line; }, loss);
  player->repairMask = engine::ui::MakePanel(ui, "RepairMask", {0, 0, 720, 1280}, Color(0, 0, 0, 0.6f))->gameObject();
  player->repairMask->SetActive(false);

  // The loading screen covers everything until the boot's last step hides it.
  engine::Canvas* loadingCanvas = engine::ui::MakeCanvas("LoadingCanvas", 100);
  // Title, bar, percentage and tip are all children of this mask, so hiding this one object clears
  // the whole loading screen.
  engine::SceneObject* mask =
      engine::ui::MakePanel(loadingCanvas->gameObject(), "LoadingMask", {0, 0, 720, 1280}, Color::FromBytes(0x22, 0x2B, 0x33))
          ->gameObject();
  saver->loadingMask = mask;
  auto* loading = mask->AddComponent<LoadingDeltialText>();
  engine::ui::MakeText(mask, "Title", {0, 380, 720, 90}, "文明", 72, Color::FromBytes(0xF2, 0xD4, 0x8A));
  loading->loadingDetial = engine::ui::MakeText(mask, "Detail", {40, 760, 640, 44}, "", 28);
  engine::ui::MakePanel(mask, "BarBack", {80, 820, 560, 24}, Color(1, 1, 1, 0.15f));
  // Same rectangle as BarBack and created after it, so a full bar covers its track exactly.
  loading->progress = engine::ui::MakePanel(mask, "Bar", {80, 820, 560, 24}, Color::FromBytes(0x6F, 0xC2, 0x6B));
  loading->progressText = engine::ui::MakeText(mask, "Percent", {80, 852, 560, 40}, "0%", 26);
  loading->tips = engine::ui::MakeText(mask, "Tip", {40, 1120, 640, 80}, "", 24, Color(1, 1, 1, 0.8f));
  loading->tipStrs = {
      "建筑每一轮都会生产和消耗资源", "市场价格会起伏，高价时出售更划算", "稳定度来自控制力",
      "升级建筑可以提高产量", "完成时代任务进入新的时代",
  };

  BuildShellObjects(s);
  BuildBackupObjects(s);
  BuildCityObjects(s);
  BuildMarketObjects(s);
  BuildCityUiObjects(s);  // it takes over the status bar and the camera made above
  BuildProgressionObjects(s);
  BuildMilitaryObjects(s);  // after the status bar: the war button sits on it
  if (options.mapVisuals) mapvisuals::MakeTemplates(s);
  // The options are const, so a copy is changed; the scene's own headless flag replaces whatever
  // the services options carried.
  ServicesOptions services = options.services;
  services.headless = options.headless;
  BuildServicesObjects(s, services);
}

}  // namespace

// The builders run later, when a scene is loaded, so they capture the options by value; a captured
// reference could dangle by then.
void RegisterGameScenes(const SceneOptions& options) {
  engine::SceneManager::RegisterScene(kFirstScene, [options](engine::Scene& s) { BuildFirstScene(s, options); });
  engine::SceneManager::RegisterScene(kStartScene, [](engine::Scene& s) {
    s.CreateObject("StartScene")->AddComponent<StartScence>()->scenceName = kGameScene;
  });
  engine::SceneManager::RegisterScene(kGameScene, [options](engine::Scene& s) { BuildGameScene(s, options); });
  // Can be set before any map exists, because PaintMap returns at once while there is no Map or
  // its generation is unfinished.
  SetWorldPainting(PaintMap);
}

}  // namespace game
