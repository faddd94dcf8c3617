// The trade orders' and the daily missions' objects in the game scene.
#include "progression/mission_scene.h"

#include "engine/ui_build.h"
#include "progression/daily_mission_mgr.h"
#include "progression/daily_mission_window.h"
#include "progression/mission_data_ui.h"
#include "progression/mission_mgr.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

void BuildMissionObjects(engine::Scene& s, engine::SceneObject* canvas) {
  engine::SceneObject* orders = s.CreateObject("MissionMgr");
  auto* mgr = orders->AddComponent<MissionMgr>();
  mgr->rowTemplate = MakeMissionRowTemplate(orders);

  auto* daily = s.CreateObject("DailyMissionMgr")->AddComponent<DailyMissionMgr>();
  daily->window = MakeDailyMissionWindow(canvas);

  // The way in: under the status bar's right end, below the menu button; its mark tells of a reward to claim.
  engine::SceneObject* bar = s.Find("StatusBar");
  if (bar == nullptr) return;
  engine::Button* open = ui::MakeButton(bar, "Daily", {296, 186, 104, 44}, "每日任务", Color::FromBytes(0x48, 0x6A, 0xA8), 20);
  auto* mark = open->gameObject()->AddComponent<MarkButton>();
  mark->button = open;
  mark->mark = ui::MakePanel(open->gameObject(), "Mark", {82, -4, 14, 14}, Color::FromBytes(0xE0, 0x40, 0x30))->gameObject();
  mark->mark->GetComponent<engine::Image>()->raycastTarget = false;
  mark->HideMark();
  daily->mark = mark;
  open->onClick.Subscribe([d = engine::Ref<DailyMissionMgr>(daily)] {
    if (DailyMissionMgr* m = d.get()) m->Show();
  }, mark);
}
