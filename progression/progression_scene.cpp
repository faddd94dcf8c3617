// The progression's objects in the game scene.
#include "progression/progression_scene.h"

#include "city/long_house_window.h"
#include "engine/ui_build.h"
#include "progression/age_manager.h"
#include "progression/age_mission_ui.h"
#include "progression/age_upgrade_fx.h"
#include "progression/charac_mgr.h"
#include "progression/general_window.h"
#include "progression/guide_scene.h"
#include "progression/ky_window.h"
#include "progression/legacy.h"
#include "progression/legacy_window.h"
#include "progression/mission_scene.h"
#include "progression/official_manager.h"
#include "progression/official_windows.h"
#include "progression/player_ky_fix.h"
#include "progression/recruit_draws.h"
#include "progression/support_reward.h"
#include "progression/tech_window.h"
#include "progression/technology_system.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

/// The ages and the civilisation: managers, the chooser and the age-up presentation above the other windows.
void BuildAges(engine::Scene& s) {
  s.CreateObject("AgeManager")->AddComponent<AgeManager>();
  s.CreateObject("PlayerKyFix")->AddComponent<PlayerKyFix>();
  engine::SceneObject* top = s.CreateObject("AgeCanvas");
  top->AddComponent<engine::Canvas>()->sortingOrder = 60;
  MakeKyWindow(top);
  MakeAgeUpgradeFx(top);
  // The lord-hall window lists the current age's missions.
  if (LongHouseWindow* hall = LongHouseWindow::InstanceIfAny()) WireAgeMissions(*hall);
}

void BuildTechnology(engine::Scene& s, engine::SceneObject* canvas, engine::SceneObject* bar) {
  TechnologySystem* system = s.CreateObject("TechnologySystem")->AddComponent<TechnologySystem>();
  TechWindow* window = MakeTechWindow(canvas);
  // The status bar's way into the window; a mark on it tells of a discovery not yet looked at.
  if (bar == nullptr) return;
  engine::Button* open = ui::MakeButton(bar, "Tech", {320, 146, 94, 28}, "科技", Color::FromBytes(0x48, 0x6A, 0xA8), 18);
  auto* mark = open->gameObject()->AddComponent<MarkButton>();
  mark->button = open;
  mark->mark = ui::MakePanel(open->gameObject(), "Mark", {82, -4, 14, 14}, Color::FromBytes(0xE0, 0x40, 0x30))->gameObject();
  mark->mark->GetComponent<engine::Image>()->raycastTarget = false;
  mark->HideMark();
  system->OnNewTechShown.Subscribe([m = engine::Ref<MarkButton>(mark)] {
    if (MarkButton* b = m.get()) b->ShowMark();
  }, mark);
  open->onClick.Subscribe([w = engine::Ref<TechWindow>(window), mark] {
    mark->HideMark();
    if (TechWindow* t = w.get()) t->Open();
  }, mark);
}

/// The rank and its offices, the officials and the generals: managers, windows, and the status bar's button,
/// which shows the rank's title and opens the office panel.
void BuildOfficials(engine::Scene& s, engine::SceneObject* canvas, engine::SceneObject* bar) {
  s.CreateObject("GetSCN")->AddComponent<GetSCN>();
  auto* offices = s.CreateObject("OfficialManager")->AddComponent<OfficialManager>();
  auto* officials = s.CreateObject("CharacMgr")->AddComponent<CharacMgr>();
  MakeOfficeWindow(canvas, offices);
  MakeOfficialsPanel(canvas, officials);
  GeneralWindow* generals = MakeGeneralWindows(canvas);
  if (engine::SceneObject* open = offices->panel->FindChild("Generals"))
    if (auto* b = open->GetComponent<engine::Button>())
      b->onClick.Subscribe([w = engine::Ref<GeneralWindow>(generals)] {
        if (GeneralWindow* g = w.get()) g->Open();
      }, offices);
  if (bar == nullptr) return;
  // Under the status bar, beside the daily missions' button.
  engine::Button* rank = ui::MakeButton(bar, "Rank", {188, 186, 104, 44}, "爵位", Color::FromBytes(0x8A, 0x6A, 0x2E), 20);
  offices->globalLevelText = rank->gameObject()->GetComponentInChildren<engine::Text>();
  rank->onClick.Subscribe([offices] { offices->Open(); }, offices);
}

/// The legacy, its window with the achievement window and the support-reward shop, and the status bar's
/// button that opens the legacy window.
void BuildLegacy(engine::Scene& s, engine::SceneObject* canvas, engine::SceneObject* bar) {
  s.CreateObject("Legacy")->AddComponent<Legacy>();
  auto* shop = s.CreateObject("SupportRewardManager")->AddComponent<SupportRewardManager>();
  LegacyWindow* window = MakeLegacyWindow(canvas);
  AchivementWindow* achievements = MakeAchivementWindow(canvas);
  shop->panel = MakeBuyRewardPanel(canvas);
  window->achievementButton->onClick.Subscribe([achievements] { achievements->Open(); }, achievements);
  window->supportButton->onClick.Subscribe([shop] { shop->Show(); }, shop);
  auto* ky = window->kyButton->gameObject()->AddComponent<KyButton>();
  window->kyButton->onClick.Subscribe([ky] { ky->ShowKy(); }, ky);
  ky->OnKyButtonClick.Subscribe([] {
    if (KySettingPAnel* panel = KySettingPAnel::InstanceIfAny()) panel->ShowCurrent();
  }, ky);
  if (bar == nullptr) return;
  engine::Button* open = ui::MakeButton(bar, "Legacy", {120, 146, 94, 28}, "传承", Color::FromBytes(0x8C, 0x5A, 0xB3), 18);
  open->onClick.Subscribe([window] { window->Open(); }, window);
}

}  // namespace

void BuildProgressionObjects(engine::Scene& s) {
  engine::SceneObject* canvas = s.CreateObject("ProgressionCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 50;
  engine::SceneObject* bar = s.Find("StatusBar");
  BuildTechnology(s, canvas, bar);
  BuildMissionObjects(s, canvas);
  BuildGuideObjects(s);
  BuildAges(s);
  BuildOfficials(s, canvas, bar);
  BuildLegacy(s, canvas, bar);
}
