// The progression's objects in the game scene.
#include "progression/progression_scene.h"

#include "engine/ui_build.h"
#include "progression/guide_scene.h"
#include "progression/mission_scene.h"
#include "progression/tech_window.h"
#include "progression/technology_system.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

void BuildProgressionObjects(engine::Scene& s) {
  TechnologySystem* system = s.CreateObject("TechnologySystem")->AddComponent<TechnologySystem>();
  engine::SceneObject* canvas = s.CreateObject("ProgressionCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 50;
  TechWindow* window = MakeTechWindow(canvas);
  BuildMissionObjects(s, canvas);
  BuildGuideObjects(s);

  // The status bar's way into the window; a mark on it tells of a discovery not yet looked at.
  engine::SceneObject* bar = s.Find("StatusBar");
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
