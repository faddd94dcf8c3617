// Generals: recruiting from the record's pre-rolled tactics, the checks at the press, the cards, the detail
// with any number of tactics, and leading, unleading and dismissing.
#include <gtest/gtest.h>

#include "military/military_data.h"
#include "official_fixture.h"

namespace {

// Plays the generals' windows by pressing their buttons and compares the result with the record.
// Recruiting takes 50 prestige and the front entry of generalChangces, then adds a general to
// allGenerals under its code. A card in the list opens the shared detail window, whose buttons set
// or clear currentGeneral or remove the general, and LeadingGeneralTactics answers from that
// choice. SetUp installs the tactics lookup before either window is initialised.
struct Generals : OfficialFixture {
  engine::OrderedMap<std::string, TacticsAsset> tactics;

  void SetUp() override {
    OfficialFixture::SetUp();
    for (const TacticsAsset& t : militarydata::LoadTactics()) tactics.insert(t.id, t);
    // The lookup captures the fixture and reads its tactics map. An unknown id gives nullopt,
    // which the detail window turns into a blank row.
    GeneralDetial::I->tactics = [this](const std::string& id) -> std::optional<GeneralDetial::TacticText> {
      const TacticsAsset* t = tactics.find(id);
      if (t == nullptr) return std::nullopt;
      return GeneralDetial::TacticText{t->tname, t->GetDes(), t->id};
    };
    generals->WindowInit();
    GeneralDetial::I->WindowInit();
  }
  void Open() {
    generals->Open();
    Frames(1);
    ASSERT_TRUE(generals->OpenSelf());
  }
  // Finds the active card by the general's code and gives null when there is none, as after a
  // dismissal. Callers look it up again after each change because the list may be rebuilt.
  GeneralCell* Cell(const std::string& code) const {
    for (engine::SceneObject* row : generals->root->children())
      if (auto* c = row->GetComponent<GeneralCell>(); c != nullptr && row->activeSelf() && c->current == code) return c;
    return nullptr;
  }
  GeneralCell* RecruitCard() const {
    for (engine::SceneObject* row : generals->recrewRoot->children())
      if (row->activeSelf()) return row->GetComponent<GeneralCell>();
    return nullptr;
  }
  // AddGeneral files the general under sncCode, and the reference returned is to the record's own
  // entry, not to the local g. Changing it changes what the windows show.
  General& Held(const std::string& code, std::vector<std::string> tacticIDs) {
    General g;
    g.chaName = "将" + code;
    g.sncCode = code;
    g.tacticID = std::move(tacticIDs);
    record.AddGeneral(g);
    return record.allGenerals.at(code);
  }
};

}  // namespace

TEST_F(Generals, ARecruitTakesTheNextPreRolledTacticsAlsoAfterALoad) {
  // Enough for two recruits at 50: 120 falls to 70 here, and the loaded copy still has those 70
  // for the second.
  record.officalData.prestige = 120;
  // Each entry differs from the others, so taking the wrong one, or the same one twice, would show
  // in the general's tactics.
  record.generalChangces = {GeneralRarity{{"T_Rain", "T_Wall", "T_Blitz"}}, GeneralRarity{{"T_Charge", "T_Charge", "T_Rain"}},
                            GeneralRarity{{"T_Wall", "T_Wall", "T_Wall"}}};
  Open();
  EXPECT_EQ(generals->currentPresige->text, "120");
  // Fixes the draw before the press uses it: 2 gives the name 丙, 0 gives the picture 像一, and the
  // last argument becomes the general's code.
  draws.Recruit(2, 0, "GGGGGGGG");
  Press(generals->recrewBtn);
  EXPECT_EQ(record.officalData.prestige, 70);
  ASSERT_EQ(record.allGenerals.size(), 1u);
  const General& g = record.allGenerals.at("GGGGGGGG");
  EXPECT_EQ(g.chaName, "丙");
  EXPECT_EQ(g.spriteId, "像一");
  EXPECT_EQ(g.tacticID, (std::vector<std::string>{"T_Rain", "T_Wall", "T_Blitz"}));
  // The overlay's card cannot be pressed; the same general's card in the list can.
  EXPECT_TRUE(generals->recrewMask->activeSelf());
  ASSERT_NE(RecruitCard(), nullptr);
  EXPECT_FALSE(RecruitCard()->Intercative());
  ASSERT_NE(Cell("GGGGGGGG"), nullptr);
  EXPECT_TRUE(Cell("GGGGGGGG")->Intercative());
  EXPECT_EQ(Cell("GGGGGGGG")->tacticNames[2]->text, "T_Blitz");
  Press(generals->enterBtn);
  EXPECT_FALSE(generals->recrewMask->activeSelf());

  // Saved and loaded: the next recruit takes the queue's next entry.
  Json saved = record;
  // A separate object built from the JSON alone, so the second recruit finds the right entry only
  // if the shortened queue was saved.
  GameData loaded = saved.get<GameData>();
  GameData::Bind(&loaded);
  draws.Recruit(0, 1, "HHHHHHHH");
  Press(generals->recrewBtn);
  EXPECT_EQ(loaded.allGenerals.at("HHHHHHHH").tacticID, (std::vector<std::string>{"T_Charge", "T_Charge", "T_Rain"}));
  // loaded is local to the test; the binding has to return to the fixture's record before it is
  // destroyed.
  GameData::Bind(&record);
}

TEST_F(Generals, PrestigeAndTheLimitAreCheckedAtThePress) {
  // The queue holds entries, so a refused press cannot be put down to having no tactics left.
  record.generalChangces = {GeneralRarity{{"T_Rain", "T_Wall", "T_Blitz"}}, GeneralRarity{{"T_Wall", "T_Wall", "T_Wall"}}};
  // Each case fails for one reason: 49 is one short of the price with no generals held, and 25
  // generals are the limit with prestige to spare.
  struct Case {
    const char* what;
    int32_t prestige;
    int held;
  } cases[] = {{"49 prestige", 49, 0}, {"25 generals", 500, 25}};
  for (const Case& c : cases) {
    record.allGenerals.clear();
    for (int i = 0; i < c.held; ++i) Held("G" + std::to_string(i), {"T_Rain"});
    record.officalData.prestige = c.prestige;
    Open();
    EXPECT_FALSE(generals->recrewBtn->interactable) << c.what;
    generals->recrewBtn->interactable = true;  // a press the stale state let through
    Press(generals->recrewBtn);
    EXPECT_EQ(record.officalData.prestige, c.prestige) << c.what;
    EXPECT_EQ(static_cast<int>(record.allGenerals.size()), c.held) << c.what;
    EXPECT_FALSE(generals->recrewBtn->interactable) << c.what;
  }
}

TEST_F(Generals, TheDetailShowsAtMostThreeTacticsAndNoneLeftOver) {
  // One tactic more than the window has rows: the fourth, T_Charge, must be dropped without
  // reaching past the third.
  Held("MANY", {"T_Rain", "T_Wall", "T_Blitz", "T_Charge"});
  Held("ONE", {"T_Charge"});
  Held("ODD", {"不存在", "T_Rain"});
  GeneralDetial* d = GeneralDetial::I;
  Open();
  Press(Cell("MANY")->btn);
  Frames(1);
  ASSERT_TRUE(d->OpenSelf());
  EXPECT_EQ(d->tacticName[0]->text, "箭雨");
  EXPECT_EQ(d->tacticName[2]->text, "闪电战");
  EXPECT_NE(d->tacticDes[2]->text.find("25"), std::string::npos) << d->tacticDes[2]->text;
  EXPECT_TRUE(Cell("MANY")->tactics[2]->gameObject()->activeSelf());

  struct Case {
    const char* code;
    std::array<const char*, 3> names;
  } cases[] = {{"ONE", {"冲锋", "", ""}}, {"ODD", {"", "箭雨", ""}}, {"MANY", {"箭雨", "盾墙", "闪电战"}}};
  // ONE comes right after MANY filled all three rows, so rows 1 and 2 must be blanked and not keep
  // the old text. ODD shows that an unknown tactic leaves its own row empty and that 箭雨 does not
  // move up into it.
  for (const Case& c : cases) {
    d->Show(record.allGenerals.at(c.code));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(d->tacticName[i]->text, c.names[i]) << c.code << " row " << i;
      EXPECT_EQ(d->tacticIcon[i]->gameObject()->activeSelf(), *c.names[i] != '\0') << c.code << " row " << i;
      if (*c.names[i] == '\0') {
        EXPECT_EQ(d->tacticDes[i]->text, "") << c.code << " row " << i;
      }
    }
  }
  EXPECT_FALSE(Cell("ONE")->tactics[1]->gameObject()->activeSelf());
  EXPECT_EQ(Cell("ONE")->tacticNames[1]->text, "");
}

TEST_F(Generals, LeadingUnleadingAndDismissing) {
  Held("A", {"T_Rain", "T_Wall", "T_Blitz"});
  Held("B", {"T_Charge"});
  GeneralDetial* d = GeneralDetial::I;
  int changes = 0;
  d->OnEquip.Subscribe([&] { ++changes; });
  Open();
  EXPECT_TRUE(LeadingGeneralTactics().empty());

  Press(Cell("A")->btn);
  Frames(1);
  EXPECT_TRUE(d->equipedMask->activeSelf());
  EXPECT_FALSE(d->disEquip->gameObject()->activeSelf());
  Press(d->equip);
  Frames(1);
  EXPECT_EQ(record.currentGeneral, "A");
  EXPECT_EQ(LeadingGeneralTactics(), (std::vector<std::string>{"T_Rain", "T_Wall", "T_Blitz"}));
  EXPECT_FALSE(d->OpenSelf());
  EXPECT_TRUE(Cell("A")->isLead->activeSelf()) << "the list follows the change";
  EXPECT_FALSE(Cell("B")->isLead->activeSelf());

  Press(Cell("A")->btn);
  Frames(1);
  EXPECT_FALSE(d->equipedMask->activeSelf());
  EXPECT_TRUE(d->disEquip->gameObject()->activeSelf());
  Press(d->disEquip);
  Frames(1);
  EXPECT_EQ(record.currentGeneral, "");

  // Dismissing the leader leaves no leader; dismissing another keeps the leader.
  record.currentGeneral = "A";
  // A leads while B is shown, so the dismissal has to act on the general in the window and not on
  // the leader.
  d->Show(record.allGenerals.at("B"));
  Frames(1);
  Press(d->dismiss);
  Frames(1);
  EXPECT_EQ(record.currentGeneral, "A");
  EXPECT_FALSE(record.allGenerals.contains("B"));
  EXPECT_EQ(Cell("B"), nullptr);
  d->Show(record.allGenerals.at("A"));
  Frames(1);
  Press(d->dismiss);
  Frames(1);
  // The leader's code must go together with the entry, otherwise currentGeneral would name a
  // general that allGenerals no longer holds.
  EXPECT_EQ(record.currentGeneral, "");
  EXPECT_TRUE(record.allGenerals.empty());
  EXPECT_TRUE(LeadingGeneralTactics().empty());
  // Four buttons acted on a general, but there are three notices: OnEquip is not raised by every
  // one of them.
  EXPECT_EQ(changes, 3);
}
