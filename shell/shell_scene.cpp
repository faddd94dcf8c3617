// The shell's objects in the game scene.
#include "shell/shell_scene.h"

#include "engine/ui.h"
#include "engine/ui_build.h"
#include "shell/localization.h"
#include "shell/massage_window.h"
#include "shell/sound_manager.h"
#include "shell/warning_window.h"
#include "shell/window_controls.h"
#include "shell/window_ui.h"

void BuildShellObjects(engine::Scene& s) {
  s.CreateObject("Localization")->AddComponent<Localization>();
  s.CreateObject("SoundManager")->AddComponent<SoundManager>();
  // Made before the dialogs, it still sees them: every object of the scene exists when the scene wakes.
  s.CreateObject("WindowManager")->AddComponent<WindowManager>();

  engine::SceneObject* canvas = s.CreateObject("ShellCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 100;
  s.CreateObject("NoteUI", canvas)->AddComponent<NoteUI>();
  engine::SceneObject* warning = s.CreateObject("WarningWindow", canvas);
  engine::ui::Fill(warning);
  warning->AddComponent<WarningWindow>();
  engine::SceneObject* confirm = s.CreateObject("WarningUI", canvas);
  engine::ui::Fill(confirm);
  confirm->AddComponent<WarningUI>();
  engine::SceneObject* toasts = s.CreateObject("MassageWindow", canvas);
  engine::ui::Fill(toasts);
  toasts->AddComponent<MassageWindow>();
}
