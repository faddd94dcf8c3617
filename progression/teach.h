// The first-run teaching: the panel a new player sees (the game paused behind it until the boot ends), and
// the scripted click-through over six map cells with one text and voice line a step.
#pragma once

#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/audio.h"
#include "engine/mono_singleton.h"
#include "engine/process_state.h"
#include "engine/ui.h"

class Cell;

class Teach : public MonoSingleton<Teach> {
 public:
  engine::SceneObject* teachPanel = nullptr;
  /// Teaching on: the load turns it on when it found no record, off otherwise.
  static inline bool active = false;

  /// The first run: with the teaching on the game pauses and the panel shows; else the game runs.
  void PlayTeach();
  /// The panel's close: the game runs.
  void Done();
};

inline const bool kTeachReset = engine::RegisterReset(engine::ResetStage::State, "the first-run teaching's switch",
                                                      [] { Teach::active = false; });

/// The click-through. Each step shows its line, plays its voice clip once, and points the finger and the
/// click target at the next cell to tap; the build buttons of its panel build through the build list.
class TeachGo : public engine::Component {
 public:
  /// The steps in order; a step's line and clip are texts[line] and clips[line].
  enum class Step { StartRun, ClickCampCell, ClickGatherCampCell, ClickWoodCamp, BuildWoodCamp, ClickStoneCamp,
                    BuildStoneCamp, ClickSpearCamp, BuildSpearCamp, ClickSpearMan, BuildSpearMan, Count };

  Location camp{-1, -1}, gather{-1, -1}, wood{-1, -1}, stone{-1, -1}, spear{-1, -1}, spearMan{-1, -1};
  Cell *campCell = nullptr, *gatherCell = nullptr, *woodCell = nullptr, *stoneCell = nullptr, *spearCell = nullptr,
       *spearManCell = nullptr;
  engine::SceneObject* root = nullptr;      ///< the whole click-through, shown while it runs
  engine::SceneObject* fingerGo = nullptr;  ///< the pointing finger
  engine::Button* button = nullptr;         ///< the click target over the cell to tap
  engine::SceneObject* buildingPanel = nullptr;
  engine::Button *campButton = nullptr, *gatherButton = nullptr, *woodButton = nullptr, *stoneButton = nullptr,
                 *spearButton = nullptr, *spearManButton = nullptr;
  engine::Text* text = nullptr;      ///< shows the step's line
  std::vector<std::string> texts;    ///< the thirteen lines, text_01 … text_013
  std::vector<engine::audio::ClipPtr> clips;  ///< the thirteen voice clips (a missing one is silence)
  engine::audio::AudioSource* audioSource = nullptr;
  /// The building each build button puts on its cell.
  std::string campID, gatherID, woodID, stoneID, spearID, spearManID;

  Step step = Step::Count;  ///< the last step run
  std::vector<Step> ran;    ///< every step run, in order

  void StartRun();
  void ClickCampCell();
  void ClickGatherCampCell();
  void ClickWoodCamp();
  void BuildWoodCamp();
  void ClickStoneCamp();
  void BuildStoneCamp();
  void ClickSpearCamp();
  void BuildSpearCamp();
  void ClickSpearMan();
  void BuildSpearMan();
  /// The step's line and voice: index 1 is text_01; a missing entry shows and plays nothing.
  void Say(int line);

  void OnDestroy() override;
  /// The build buttons' presses: each builds its building on its cell, then runs the next step.
  void Wire();

 private:
  void Enter(Step s, int line);
  /// The finger and the click target over a cell; a tap runs only the step given here.
  void Target(Cell* cell, void (TeachGo::*next)());
  /// Whether interface other than the click-through's pointer lies at a window point.
  bool CoveredByInterface(engine::Vec2 screen) const;
  void ShowPanel(engine::Button* only);
  void HidePanel();
  /// Builds the building on the cell as the build list would (price, counters, the tutorial's check);
  /// true when the step may go on.
  bool BuildOn(Cell* cell, const std::string& id);
  /// The cells for locations not set: the empty cells nearest the centre that suit each building.
  void FindCells();
  bool wired_ = false;
};
