// The technology window: the list of discovered technologies, the detail and its research button, the point
// counter, the bonus panel and the tree view.
#include <gtest/gtest.h>

#include "engine/ui_build.h"
#include "engine/ui_query.h"
#include "progression/tech_tree.h"
#include "progression/tech_window.h"
#include "tech_fixture.h"

namespace {

// Drives the technology window the way a player does, over the scene of the base fixture: tests
// fill the record, have the system rebuild its lists from it, open the window and read back the
// texts and active flags of its objects. Presses go through the UI query, so a disabled button
// refuses them as it would for a player. The record, the system and the window must agree after
// each step, which is why a test often checks the points, the researched list and the rows shown
// together.
struct TechWindowTest : TechFixture {
  TechWindow* window = nullptr;

  // The base set-up comes first because it binds the record and creates the system. WindowInit
  // runs before the one frame stepped here, so the window is initialised before a test opens it.
  void SetUp() override {
    TechFixture::SetUp();
    engine::Canvas* canvas = engine::ui::MakeCanvas("ProgressionCanvas", 50);
    window = MakeTechWindow(canvas->gameObject());
    window->WindowInit();
    Frames(1);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(1.0f / 60);
  }
  // An ASSERT that fails in this helper ends the helper alone; the test goes on with the failure
  // recorded.
  void Open() {
    window->Open();
    Frames(1);
    ASSERT_TRUE(window->OpenSelf());
  }
  void Close() {
    window->Close();
    Frames(1);
    ASSERT_FALSE(window->OpenSelf());
  }
  /// The names on the list's rows shown, in order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    // Rows may stay under the root while inactive, so the row's own flag decides what counts as
    // listed.
    for (engine::SceneObject* row : window->showRoot->children())
      if (row->activeSelf())
        if (auto* b = row->GetComponent<TechnologyButton>()) out.push_back(b->techName->text);
    return out;
  }
  // Matches the name the row holds, not its label, and gives null when no active row has it.
  // Callers use the result directly, so the name must be listed. The flag read is the row's own,
  // so a row is still found after the window closes.
  engine::SceneObject* Row(const std::string& name) const {
    for (engine::SceneObject* row : window->showRoot->children())
      if (auto* b = row->GetComponent<TechnologyButton>(); b != nullptr && row->activeSelf() && b->cuttent == name)
        return row;
    return nullptr;
  }
};

}  // namespace

TEST_F(TechWindowTest, ReopeningShowsEachDiscoveryOnce) {
  system->RefreshTech();
  Open();
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(window->techTitle->activeSelf());
  Close();

  // Written straight into the record, as a saved game would hold it; the refresh turns the names
  // into the system's list.
  record.allShowenTechName = {"陶器", "火"};
  system->RefreshTech();
  // Three rounds, because rows left over from an earlier opening would show up as repeated names.
  for (int i = 0; i < 3; ++i) {
    Open();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"陶器", "火"}));
    EXPECT_FALSE(window->techTitle->activeSelf());
    EXPECT_TRUE(window->detialTitle->activeSelf());
    EXPECT_FALSE(window->detial->gameObject()->activeSelf());
    Close();
  }
  auto* row = Row("陶器")->GetComponent<TechnologyButton>();
  EXPECT_EQ(row->cost->text, "50");
  EXPECT_EQ(row->ageName->text, "石器时代");
}

TEST_F(TechWindowTest, ThePlayerReadsATechnologyAndResearchesIt) {
  record.allShowenTechName = {"陶器", "火"};
  system->RefreshTech();
  // One point below the 50 that 陶器 costs.
  record.techPoint = 49;
  Open();
  EXPECT_EQ(window->currentKnologyPoint->text, "49");

  ASSERT_TRUE(engine::UiQuery::Press(Row("陶器")));
  TechDetial* d = window->detial;
  ASSERT_TRUE(d->gameObject()->activeSelf());
  EXPECT_FALSE(window->detialTitle->activeSelf());
  EXPECT_EQ(d->techName->text, "陶器");
  EXPECT_EQ(d->techDes->text, "烧陶");
  EXPECT_EQ(d->techCost->text, "50");
  EXPECT_EQ(d->diffcultDes->text, "石器时代 中期 等级3");
  std::vector<std::string> effects;
  for (engine::SceneObject* r : d->attributeRoot->children())
    if (r->activeSelf()) effects.push_back(r->GetComponent<TechInfoUI>()->des->text);
  // The second, empty text is the troop entry: it takes a row but has no description.
  EXPECT_EQ(effects, (std::vector<std::string>{"提高 陶土名产量 20%", ""}));

  // One point short: the button is off, and a press that got through anyway changes nothing.
  EXPECT_FALSE(d->reserchButton->interactable);
  EXPECT_FALSE(engine::UiQuery::Press(d->reserchButton->gameObject()));
  // Calls the handler directly, past the disabled button, so the refusal has to come from the
  // research itself.
  d->OnClick();
  EXPECT_EQ(record.techPoint, 49);
  EXPECT_TRUE(record.allUnLockTechsID.empty());

  // The points arrive; the button follows when the detail is shown again, and the press researches.
  record.techPoint = 60;
  EXPECT_FALSE(d->reserchButton->interactable) << "judged when the detail was shown";
  // Pressing the same row again shows the detail anew, and with 60 points against a cost of 50 the
  // button comes on.
  ASSERT_TRUE(engine::UiQuery::Press(Row("陶器")));
  ASSERT_TRUE(d->reserchButton->interactable);
  ASSERT_TRUE(engine::UiQuery::Press(d->reserchButton->gameObject()));
  EXPECT_EQ(record.techPoint, 10);
  EXPECT_EQ(record.allUnLockTechsID, (std::vector<std::string>{"陶器"}));
  // Bonuses are keyed by the resource id 陶土; the 陶土名 in the effect text above is its display name.
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate("陶土"), 0.2f);
  EXPECT_FALSE(d->gameObject()->activeSelf()) << "back to the list";
  // The researched name leaves the list without the window being reopened.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"火"}));
  EXPECT_EQ(window->currentKnologyPoint->text, "10");

  // The counter follows the clock while the window is open, and only then.
  record.techPoint = 1234;
  time->TimePass.Invoke();
  EXPECT_EQ(window->currentKnologyPoint->text, "1.23K");
  Close();
  // A value that would read "7", so the old text proves the closed window ignored the tick.
  record.techPoint = 7;
  time->TimePass.Invoke();
  EXPECT_EQ(window->currentKnologyPoint->text, "1.23K");
}

TEST_F(TechWindowTest, TheBonusPanelListsTheSumsInTheOrderAdded) {
  // Deliberately not in the records' order. The load applies 火 (wood 5%), 陶器 (clay 20%), then 轮子
  // (wood 10%, stone 5%), so wood keeps its first place and grows to 15%.
  record.allUnLockTechsID = {"轮子", "陶器", "火"};
  system->OnLoad();
  Open();
  ASSERT_TRUE(engine::UiQuery::Press(window->fixButton->gameObject()));
  ASSERT_TRUE(window->resPanel->activeSelf());
  // Showing the panel's content again must neither add rows nor sum the rates twice.
  for (int i = 0; i < 2; ++i) {
    window->ShowCurrentFix();
    std::vector<std::string> rows;
    for (engine::SceneObject* r : window->resFixRoot->children())
      if (r->activeSelf()) {
        auto* fix = r->GetComponent<TechResFixUI>();
        rows.push_back(fix->resname->text + " " + fix->rate->text);
      }
    // Added as the load applied the researched technologies: in the records' order.
    EXPECT_EQ(rows, (std::vector<std::string>{"木材 15% ", "陶土名 20% ", "石头 5% "}));
  }
  ASSERT_TRUE(engine::UiQuery::Press(window->fixClose->gameObject()));
  EXPECT_FALSE(window->resPanel->activeSelf());
}

TEST_F(TechWindowTest, TheTreeIsBuiltOnceAndRecoloured) {
  record.allUnLockTechsID = {"火"};
  record.allShowenTechName = {"陶器"};
  system->OnLoad();
  Open();
  TechTreeMgr* tree = window->tree;
  // Searches the scene afresh at each call, so cells built twice would be counted even if the
  // dictionary hid them.
  auto cells = [&] { return engine::UiQuery::FindAll("TechCell").size(); };
  ASSERT_TRUE(engine::UiQuery::Press(window->treeButton->gameObject()));
  ASSERT_TRUE(tree->gameObject()->activeSelf());
  const size_t first = cells();
  EXPECT_EQ(first, 4u);  // every technology: two roots, two dependants of the fire
  EXPECT_EQ(tree->techCellDic.size(), 4u);
  TechCell* fire = *tree->techCellDic.find("火");
  ASSERT_EQ(fire->childCell.size(), 2u);
  EXPECT_EQ(fire->childCell[0]->currenttechname, "陶器");
  EXPECT_EQ(fire->childCell[1]->culomCount, 1);
  EXPECT_EQ(*tree->techColom.find("轮子"), 1);
  // A copy of the colour, so it keeps the value from before the research when the cell is
  // recoloured.
  const Color before = fire->childCell[0]->background->color;
  // Dependants stand one column to the right of their prerequisite, and no two cells meet.
  const engine::Rect fireAt = engine::CanvasRectOf(fire->gameObject());
  EXPECT_FLOAT_EQ(engine::CanvasRectOf(fire->childCell[1]->gameObject()).x - fireAt.x, TechTreeMgr::kColumnStep);
  for (const auto& [a, ca] : tree->techCellDic)
    for (const auto& [b, cb] : tree->techCellDic) {
      if (a == b) continue;
      const engine::Rect ra = engine::CanvasRectOf(ca->gameObject()), rb = engine::CanvasRectOf(cb->gameObject());
      // Two rectangles are apart if one ends before the other begins on either axis; cells that
      // merely touch pass. Cells in one column share their x range and so must differ in y.
      const bool apart = ra.x + ra.w <= rb.x || rb.x + rb.w <= ra.x || ra.y + ra.h <= rb.y || rb.y + rb.h <= ra.y;
      EXPECT_TRUE(apart) << a << " and " << b;
    }

  record.techPoint = 100;
  // Researched through the command and not the window, so the new colour has to come from showing
  // the tree again.
  ASSERT_TRUE(progcmd::Research("陶器").ok);
  tree->Hide();
  tree->Show();
  EXPECT_EQ(cells(), first) << "a second show adds nothing";
  EXPECT_EQ(tree->alltechs.size(), 4u);
  EXPECT_FALSE(fire->childCell[0]->background->color == before) << "researched now";
  // 火 was researched from the start, so its colour is the reference for a researched cell.
  EXPECT_TRUE(fire->childCell[0]->background->color == fire->background->color);
}
