// Noble ranks, offices and officials: the rank from power, the offices each rank opens, recruiting, upgrading
// and seating with scripted draws, the bonus in a resource's rate, the checks at the press, and a saved and
// loaded record whose seated officials stay linked.
#include <gtest/gtest.h>

#include "core/player_info.h"
#include "official_fixture.h"
#include "shell/massage_window.h"

namespace {

using Offices = OfficialFixture;

}  // namespace

TEST_F(Offices, RankFromPower) {
  EXPECT_EQ(record.officalData.current, OfficalLevel::Nan) << "a new record is a baron once the offices wake";
  // Thresholds here: 100, 300, 600, 1000, 2000, 5000.
  struct Step {
    int add;
    OfficalLevel rank;
    const char* message;  ///< the toast of the rise, or null
  } steps[] = {
      {99, OfficalLevel::Nan, nullptr},
      {1, OfficalLevel::Zi, "已获得爵位‘子爵’"},
      {700, OfficalLevel::Bo, "已获得爵位‘伯爵’"},  // past two thresholds: one step a call
      {0, OfficalLevel::Hou, "已获得爵位‘侯爵’"},
      {0, OfficalLevel::Hou, nullptr},
      {300, OfficalLevel::Gong, "已获得爵位‘公爵’"},
      {4000, OfficalLevel::Wang, "已获得爵位‘王爵’"},
      {0, OfficalLevel::Huangdi, "已登基‘皇帝’"},
      {100000, OfficalLevel::Huangdi, nullptr},
  };
  for (const Step& s : steps) {
    MassageWindow::msg.clear();
    offices->AddPower(s.add);
    EXPECT_EQ(record.officalData.current, s.rank) << "after adding " << s.add;
    if (s.message == nullptr) {
      EXPECT_TRUE(MassageWindow::msg.empty()) << s.add;
    } else {
      EXPECT_EQ(MassageWindow::msg, std::vector<std::string>{s.message});
    }
  }
  EXPECT_EQ(record.officalData.power, 105100) << "a rise spends no power";

  // Power given straight to the record (a daily reward) waits for the next AddPower.
  record.officalData.current = OfficalLevel::Nan;
  record.officalData.power = 150;
  EXPECT_EQ(record.officalData.current, OfficalLevel::Nan);
  offices->AddPower(0);
  EXPECT_EQ(record.officalData.current, OfficalLevel::Zi);

  for (const auto& [level, name] : std::vector<std::pair<int, const char*>>{
           {0, "爵位"}, {1, "男爵"}, {2, "子爵"}, {3, "伯爵"}, {4, "侯爵"}, {5, "公爵"}, {6, "王爵"}, {7, "皇帝"}, {8, "爵位"}})
    EXPECT_EQ(OfficialManager::GetName(level), name) << level;
}

TEST_F(Offices, EachRankOpensItsOffices) {
  // The panel lists the ranks emperor first; an asset may hold several ranks.
  std::vector<OfficalLevel> order;
  for (const auto& [rank, list] : offices->allOffCount) order.push_back(rank);
  EXPECT_EQ(order, (std::vector<OfficalLevel>{OfficalLevel::Huangdi, OfficalLevel::Wang, OfficalLevel::Gong,
                                              OfficalLevel::Hou, OfficalLevel::Bo, OfficalLevel::Zi, OfficalLevel::Nan}));
  offices->Load();
  EXPECT_EQ(record.officalData.allUnLockedOff, (std::vector<std::string>{"管家", "税吏"}));
  offices->AddPower(100);
  offices->AddPower(200);
  EXPECT_EQ(record.officalData.allUnLockedOff, (std::vector<std::string>{"管家", "税吏", "司农", "司工", "司商"}));

  // The panel: open offices take a press, closed ones are locked.
  offices->Open();
  EXPECT_EQ(offices->currentLevel->text, "伯爵");
  EXPECT_EQ(offices->currentPower->text, "300");
  EXPECT_FLOAT_EQ(offices->powerProgress->fillAmount, 300.0f / 5000.0f);
  ASSERT_NE(Slot("司商"), nullptr);
  EXPECT_TRUE(Slot("司商")->button->interactable);
  EXPECT_FALSE(Slot("司商")->lockmask->activeSelf());
  ASSERT_NE(Slot("丞相"), nullptr);
  EXPECT_FALSE(Slot("丞相")->button->interactable);
  EXPECT_TRUE(Slot("丞相")->lockmask->activeSelf());
  EXPECT_EQ(Slot("丞相")->loffName->text, "丞相");

  // The legacy sale: rank 1, no power, nothing open, nobody seated; officials and prestige stay.
  Hold("A", "木材");
  Seat("管家", "A");
  record.officalData.prestige = 77;
  ASSERT_GT(offices->GetFix("木材"), 0.0f);
  offices->ReStart();
  EXPECT_EQ(record.officalData.current, OfficalLevel::Nan);
  EXPECT_EQ(record.officalData.power, 0);
  EXPECT_TRUE(record.officalData.allUnLockedOff.empty());
  EXPECT_TRUE(record.officalData.characterList.empty());
  EXPECT_EQ(record.officalData.allCharacter.size(), 1u);
  EXPECT_EQ(record.officalData.prestige, 77);
  EXPECT_EQ(offices->GetFix("木材"), 0.0f);
}

TEST_F(Offices, RecruitUpgradeAndSeatWithScriptedDraws) {
  offices->Load();
  record.officalData.prestige = 200;
  std::vector<std::string> rare;
  officials->OnRareRecruit.Subscribe([&](const std::string& name) { rare.push_back(name); });

  // A roll of 98 gives rarity 4: the chat hears of it at the draw, before the player takes it.
  NextRecruitRoll(98, "木材");
  draws.Recruit(1, 1, "AAAAAAAA");
  officials->Show(true);
  Press(officials->reCrewButton);
  EXPECT_EQ(record.officalData.prestige, 160);
  EXPECT_TRUE(officials->recrewPanel->activeSelf());
  EXPECT_EQ(rare, std::vector<std::string>{"乙"});
  EXPECT_TRUE(record.officalData.allCharacter.empty()) << "taken only from the recruit panel";
  EXPECT_EQ(record.legacyData.recrewTime, 1);
  Press(officials->collectRecrewButton);
  Press(officials->collectRecrewButton);  // a second press finds nobody waiting
  ASSERT_EQ(record.officalData.allCharacter.size(), 1u);
  const Character first = record.officalData.allCharacter[0];
  EXPECT_EQ(first.chaName, "乙");
  EXPECT_EQ(first.characterSpriteId, "像二");
  EXPECT_EQ(first.id, "AAAAAAAA");
  EXPECT_EQ(first.rarity, 4);
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(first.fixResID, "木材");
  ASSERT_NE(Card("AAAAAAAA"), nullptr);
  EXPECT_EQ(Card("AAAAAAAA")->levelText->text, "5");
  EXPECT_EQ(Card("AAAAAAAA")->resFix->text, "木材 30%");

  // A colliding code is lengthened, not restarted.
  NextRecruitRoll(50, "石头");
  draws.Recruit(0, 0, "AAAAAAAA");
  draws.Code("BBBBBBBB");
  Press(officials->reCrewButton);
  Press(officials->collectRecrewButton);
  ASSERT_EQ(record.officalData.allCharacter.size(), 2u);
  EXPECT_EQ(record.officalData.allCharacter[1].id, "AAAAAAAABBBBBBBB");
  EXPECT_EQ(record.officalData.allCharacter[1].rarity, 0);
  EXPECT_EQ(rare.size(), 1u);

  // The rarity of each roll.
  for (const auto& [roll, rarity] : std::vector<std::pair<int, int>>{
           {0, 0}, {50, 0}, {51, 1}, {70, 1}, {71, 2}, {87, 2}, {88, 3}, {97, 3}, {98, 4}, {100, 4}})
    EXPECT_EQ(CharacMgr::RarityOfRoll(roll), rarity) << roll;

  // Upgrades: the roll must be below the level's threshold (450 at level 1, 60 at level 4).
  const std::string id = "AAAAAAAABBBBBBBB";
  Press(Card(id)->button);
  CharacterDetial* detail = officials->characterDetial;
  ASSERT_EQ(detail->current, id);
  EXPECT_EQ(detail->successRatio->text, "成功率50%");
  EXPECT_EQ(detail->resAmount->text, "5%");
  NextUpgradeRolls({450, 449, 349, 149});
  struct Try {
    int32_t level;  ///< after the press
    const char* result;
  } tries[] = {{1, "失败"}, {2, "成功"}, {3, "成功"}, {4, "成功"}};
  for (const Try& t : tries) {
    Press(detail->upgradeButton);
    EXPECT_FALSE(detail->upgradeProgress->resultButton->interactable) << "the animation plays first";
    Frames(3 * 60, 1.0f / 20);
    EXPECT_EQ(CharacMgr::Find(id)->level, t.level);
    EXPECT_EQ(detail->upgradeText->text, t.result);
    Press(detail->upgradeProgress->resultButton);
    EXPECT_FALSE(detail->upgradeProgress->gameObject()->activeSelf());
  }
  EXPECT_EQ(record.officalData.prestige, 120 - 4 * 25);
  EXPECT_EQ(record.legacyData.characterUpgradeTime, 4);
  EXPECT_EQ(detail->currentLevel->text, "4/5");
  EXPECT_EQ(detail->successRatio->text, "成功率10%");
  EXPECT_FLOAT_EQ(CharacMgr::FixAmount(*CharacMgr::Find(id)), 0.4f) << "0.05 doubled three times";
  record.officalData.prestige = 100;
  Press(Card(id)->button);  // the pane judges the prestige when it shows
  NextUpgradeRolls({60, 59});
  Press(detail->upgradeButton);
  Frames(3 * 60, 1.0f / 20);
  EXPECT_EQ(CharacMgr::Find(id)->level, 4);
  Press(detail->upgradeProgress->resultButton);
  Press(detail->upgradeButton);
  Frames(3 * 60, 1.0f / 20);
  EXPECT_EQ(CharacMgr::Find(id)->level, 5);
  EXPECT_EQ(detail->successRatio->text, "等级已满");
  EXPECT_FALSE(detail->upgradeButton->interactable);

  // Seating: the bonus counts only while seated; two officials of one resource add up.
  EXPECT_EQ(offices->GetFix("石头"), 0.0f);
  Seat("税吏", id);
  EXPECT_FALSE(OfficialManager::Instance()->characterSelect->panel->activeSelf());
  EXPECT_TRUE(offices->panel->activeSelf());
  EXPECT_FLOAT_EQ(offices->GetFix("石头"), 0.8f);
  ASSERT_NE(Slot("税吏"), nullptr);
  EXPECT_TRUE(Slot("税吏")->characterGo->activeSelf());
  EXPECT_EQ(Slot("税吏")->resFix->text, "石头 80%");
  EXPECT_EQ(OfficialManager::GetOfficeByCharacter(*CharacMgr::Find(id)), "税吏");
  Hold("S2", "石头", 1, 1);
  Seat("管家", "S2");
  EXPECT_FLOAT_EQ(offices->GetFix("石头"), 0.9f);
  // Moving a seated official leaves its old office empty; seating over someone unseats them.
  Seat("管家", id);
  EXPECT_EQ(OfficialManager::GetCharacter("税吏"), nullptr);
  EXPECT_FALSE(OfficialManager::IsOnOffice(*CharacMgr::Find("S2")));
  EXPECT_FLOAT_EQ(offices->GetFix("石头"), 0.8f);

  // Dismissing a seated official empties its office after the confirmation.
  officials->Show(true);
  Press(Card(id)->button);
  Press(detail->deleteButton);
  EXPECT_TRUE(detail->deleteMask->activeSelf());
  Press(detail->deleteConfirm);
  EXPECT_EQ(CharacMgr::Find(id), nullptr);
  EXPECT_TRUE(record.officalData.characterList.empty());
  EXPECT_EQ(offices->GetFix("石头"), 0.0f);
  EXPECT_TRUE(detail->noneMask->activeSelf());
}

TEST_F(Offices, PrestigeAndRoomAreCheckedAtThePress) {
  offices->Load();
  officials->Show(true);
  // With 39 prestige the button is off; a press that reaches it anyway changes nothing.
  record.officalData.prestige = 39;
  officials->RefreshPersige();
  EXPECT_FALSE(officials->reCrewButton->interactable);
  officials->reCrewButton->interactable = true;
  Press(officials->reCrewButton);
  EXPECT_EQ(record.officalData.prestige, 39);
  EXPECT_FALSE(officials->recrewPanel->activeSelf());
  EXPECT_FALSE(officials->reCrewButton->interactable);

  // Right after a recruit that leaves 39 the button is off too.
  record.officalData.prestige = 79;
  NextRecruitRoll(0, "木材");
  draws.Recruit(0, 0, "CCCCCCCC");
  officials->RefreshPersige();
  Press(officials->reCrewButton);
  EXPECT_EQ(record.officalData.prestige, 39);
  EXPECT_FALSE(officials->reCrewButton->interactable);
  Press(officials->collectRecrewButton);

  // With the list full the mask shows, and a press with prestige enough changes nothing.
  for (int i = 1; i < 50; ++i) Hold("H" + std::to_string(i), "木材");
  record.officalData.prestige = 1000;
  officials->Show(true);
  EXPECT_TRUE(officials->notEnoughPlaceMask->activeSelf());
  EXPECT_EQ(officials->characterAmount->text, " 50/50");
  EXPECT_FALSE(officials->reCrewButton->interactable);
  officials->reCrewButton->interactable = true;
  Press(officials->reCrewButton);
  EXPECT_EQ(record.officalData.prestige, 1000);
  EXPECT_EQ(record.officalData.allCharacter.size(), 50u);

  // An upgrade with 24 prestige spends nothing and draws nothing.
  record.officalData.prestige = 24;
  const size_t rolls = record.uChance.size();
  Press(Card("H1")->button);
  EXPECT_FALSE(officials->characterDetial->upgradeButton->interactable);
  officials->characterDetial->OnUpgrade();
  EXPECT_EQ(record.officalData.prestige, 24);
  EXPECT_EQ(record.uChance.size(), rolls);
  EXPECT_EQ(CharacMgr::Find("H1")->level, 1);
}

TEST_F(Offices, ChoosingAnEmptyOfficeForgetsTheEarlierChoice) {
  offices->Load();
  Hold("A", "木材");
  Hold("B", "石头");
  Seat("管家", "A");
  // Choosing A's own office: A's row is the one already there.
  offices->Open();
  Press(Slot("管家")->button);
  EXPECT_EQ(offices->tempSelect, "A");
  EXPECT_FALSE(PickerRow("A")->button->interactable);
  EXPECT_TRUE(PickerRow("A")->equipMask->activeSelf());
  OfficialManager::Instance()->characterSelect->Close();
  // Then an empty office: A sits elsewhere and may be moved here.
  Press(Slot("税吏")->button);
  EXPECT_EQ(offices->tempSelect, "");
  EXPECT_TRUE(PickerRow("A")->button->interactable);
  EXPECT_FALSE(PickerRow("A")->equipMask->activeSelf());
  EXPECT_TRUE(PickerRow("A")->otherEquipMask->activeSelf());
  EXPECT_FALSE(PickerRow("B")->otherEquipMask->activeSelf());
  EXPECT_TRUE(PickerRow("B")->button->interactable);
}

TEST_F(Offices, TheBonusReachesTheResourcesRate) {
  offices->Load();
  offices->globalEffviveAddition = 0.01f;
  Hold("A", "木材", 2, 2);  // 0.15 doubled once
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate("木材"), 0.01f) << "unseated: the cabinet's bonus alone";
  Seat("管家", "A");
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate("木材"), 0.31f);
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate("石头"), 0.01f);
  bool listed = false;
  for (const AddtionalType& part : PlayerInfo::GetResourcesRateDetial("木材"))
    if (part.fixType == "官位") listed = part.fixRate == 0.3f;
  EXPECT_TRUE(listed);
}

TEST_F(Offices, ASavedAndLoadedRecordKeepsItsSeatedOfficialsLinked) {
  offices->Load();
  Hold("A", "木材", 0, 1);
  Hold("B", "石头", 0, 1);
  Seat("管家", "A");
  Seat("税吏", "B");
  record.officalData.prestige = 100;

  // The record as a save writes it and a load reads it back; one seat names an official no longer held,
  // and the rank was never set.
  Json saved = record;
  GameData loaded = saved.get<GameData>();
  loaded.officalData.current = OfficalLevel::None;
  loaded.officalData.allCharacter.erase(loaded.officalData.allCharacter.begin() + 1);
  GameData::Bind(&loaded);
  offices->Load();
  EXPECT_EQ(loaded.officalData.current, OfficalLevel::Nan) << "a record without a rank starts as a baron";
  EXPECT_EQ(loaded.officalData.allUnLockedOff, (std::vector<std::string>{"管家", "税吏"}));
  EXPECT_FALSE(loaded.officalData.characterList.contains("税吏")) << "its official is gone";
  EXPECT_FLOAT_EQ(offices->GetFix("木材"), 0.05f);

  // An upgrade of the listed official reaches the seated one, and the save's copy follows.
  officials->Show(true);
  Press(Card("A")->button);
  NextUpgradeRolls({0});
  Press(officials->characterDetial->upgradeButton);
  Frames(3 * 60, 1.0f / 20);
  EXPECT_EQ(CharacMgr::Find("A")->level, 2);
  EXPECT_FLOAT_EQ(offices->GetFix("木材"), 0.1f);
  EXPECT_EQ(loaded.officalData.characterList.at("管家").level, 2);
  EXPECT_EQ(officials->characterDetial->offName->text, "管家");

  // Out-of-range values brought in on load.
  loaded.officalData.allCharacter[0].level = 9;
  loaded.officalData.allCharacter[0].rarity = -3;
  offices->Load();
  EXPECT_EQ(CharacMgr::Find("A")->level, 5);
  EXPECT_EQ(CharacMgr::Find("A")->rarity, 0);
  GameData::Bind(&record);
}

TEST_F(Offices, TheCabinetScoreAndTheListWithoutCodes) {
  struct Case {
    int32_t rarity, level;
    int64_t score;
  } cases[] = {{0, 1, 200}, {4, 5, 6500}, {5, 0, 8220}, {6, 1, 100}, {2, 9, 1400}};
  int64_t sum = 0;
  for (const Case& c : cases) {
    OfficalData one;
    Character x;
    x.rarity = c.rarity;
    x.level = c.level;
    one.allCharacter = {x};
    EXPECT_EQ(one.characterSource(), c.score) << c.rarity << "/" << c.level;
    record.officalData.allCharacter.push_back(x);
    sum += c.score;
  }
  EXPECT_EQ(record.officalData.characterSource(), sum);

  // Entries without a code leave the list when the panel is rebuilt; every other one gets one card.
  record.officalData.allCharacter.clear();
  Hold("A", "木材");
  Hold("", "石头");
  Hold("B", "木材");
  officials->Show(true);
  ASSERT_EQ(record.officalData.allCharacter.size(), 2u);
  int cards = 0;
  for (engine::SceneObject* row : officials->root->children()) cards += row->activeSelf() ? 1 : 0;
  EXPECT_EQ(cards, 2);
  EXPECT_NE(Card("A"), nullptr);
  EXPECT_NE(Card("B"), nullptr);
}
