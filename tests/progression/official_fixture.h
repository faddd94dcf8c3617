// A small scene for the rank, official and general tests: the record, the resource names, the managers and
// their windows over the test data, with scripted plain draws (the rolls come from the record's queues).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "city/res_mgr.h"
#include "core/game_data.h"
#include "engine/frame_loop.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/ui_build.h"
#include "progression/charac_mgr.h"
#include "progression/general_window.h"
#include "progression/official_manager.h"
#include "progression/official_windows.h"
#include "progression/recruit_draws.h"

/// Hands out the draws a test lists, in order; a draw beyond the list fails the test and gives the low end.
class RecruitScript : public RecruitDraws {
 public:
  std::deque<int> next;
  int Range(int min, int maxExclusive) override {
    if (next.empty()) {
      ADD_FAILURE() << "unscripted draw from " << min << " to " << maxExclusive - 1;
      return min;
    }
    const int v = next.front();
    next.pop_front();
    EXPECT_TRUE(v >= min && v < maxExclusive) << v << " is not in [" << min << ", " << maxExclusive << ")";
    return v;
  }
  /// The draws of one recruit: name, portrait and the eight characters of its code.
  void Recruit(int name, int portrait, const std::string& code) {
    next.push_back(name);
    next.push_back(portrait);
    Code(code);
  }
  /// The draws that spell code (over the default alphabet).
  void Code(const std::string& code) {
    const std::string alphabet = GetSCN::kDefaultAlphabet;
    for (char ch : code) next.push_back(static_cast<int>(alphabet.find(ch)));
  }
};

struct OfficialFixture : ::testing::Test {
  GameData record;
  RecruitScript draws;
  OfficialManager* offices = nullptr;
  CharacMgr* officials = nullptr;
  GeneralWindow* generals = nullptr;

  void SetUp() override {
    engine::Paths::SetDataPath(CIV_TEST_DATA_DIR "/progression");
    GameData::Bind(&record);
    RecruitDraws::Use(&draws);
    engine::CreateObject("ResMgr")->AddComponent<ResMgr>();
    offices = engine::CreateObject("OfficialManager")->AddComponent<OfficialManager>();
    officials = engine::CreateObject("CharacMgr")->AddComponent<CharacMgr>();
    offices->ziAmount = 100;
    offices->boAmount = 300;
    offices->houAmount = 600;
    offices->gongAmount = 1000;
    offices->wangAmount = 2000;
    offices->huangAmount = 5000;
    engine::Canvas* canvas = engine::ui::MakeCanvas("ProgressionCanvas", 50);
    MakeOfficeWindow(canvas->gameObject(), offices);
    MakeOfficialsPanel(canvas->gameObject(), officials);
    generals = MakeGeneralWindows(canvas->gameObject());
    Frames(1);
  }

  /// The scene ends while the record and the scripted draws are still here.
  void TearDown() override { engine::ResetProcessState(); }

  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  static void Press(engine::Button* b) {
    ASSERT_NE(b, nullptr);
    b->Click();
  }

  /// Puts the next recruit's pre-rolled pair at the front of the record's queue.
  void NextRecruitRoll(int32_t roll, const std::string& resID) {
    record.cChangce.insert(record.cChangce.begin(), ChanceByRes(roll, resID));
  }
  /// Puts the next upgrade rolls at the front of the record's queue.
  void NextUpgradeRolls(std::initializer_list<int32_t> rolls) {
    record.uChance.insert(record.uChance.begin(), rolls.begin(), rolls.end());
  }
  /// An official held in the list (not seated).
  Character& Hold(const std::string& id, const std::string& resID, int32_t rarity = 0, int32_t level = 1) {
    Character c;
    c.chaName = "官" + id;
    c.id = id;
    c.fixResID = resID;
    c.rarity = rarity;
    c.level = level;
    c.characterSpriteId = "像一";
    record.officalData.allCharacter.push_back(c);
    return record.officalData.allCharacter.back();
  }

  /// The office slot of an office in the open panel, or null.
  CharacterButton* Slot(const std::string& office) const {
    for (engine::SceneObject* row : offices->root->children()) {
      if (!row->activeSelf()) continue;
      auto* layout = row->GetComponent<OfficalLayout>();
      for (engine::SceneObject* s : layout->root->children())
        if (auto* b = s->GetComponent<CharacterButton>(); b != nullptr && s->activeSelf() && b->offId == office) return b;
    }
    return nullptr;
  }
  /// The picker's row of an official, or null.
  static CharacterSelectUI* PickerRow(const std::string& id) {
    for (engine::SceneObject* row : OfficialManager::Instance()->characterSelect->root->children())
      if (auto* r = row->GetComponent<CharacterSelectUI>(); r != nullptr && row->activeSelf() && r->current == id) return r;
    return nullptr;
  }
  /// The card of an official in the officials panel's list, or null.
  CharacterUI* Card(const std::string& id) const {
    for (engine::SceneObject* row : officials->root->children())
      if (auto* c = row->GetComponent<CharacterUI>(); c != nullptr && row->activeSelf() && c->current == id) return c;
    return nullptr;
  }
  /// Seats an official through the panel: its office's slot, then the official's row in the picker.
  void Seat(const std::string& office, const std::string& id) {
    offices->Open();
    CharacterButton* slot = Slot(office);
    ASSERT_NE(slot, nullptr) << office;
    Press(slot->button);
    CharacterSelectUI* row = PickerRow(id);
    ASSERT_NE(row, nullptr) << id;
    Press(row->button);
  }
};
