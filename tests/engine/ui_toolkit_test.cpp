// Interface toolkit logic without a window: placement, controls' events, rich text, recycling list, queries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "engine/ui_build.h"
#include "engine/ui_events.h"
#include "engine/ui_query.h"
#include "engine/ui_rich_text.h"
#include "engine/ui_scroll_list.h"

using namespace engine;

namespace {

// Drives the interface toolkit by direct calls and compares the rectangles, texts and event lists
// that come back. The fixture gives each test body a fresh canvas, and objects are hung under it
// through the ui::Make helpers. The control tests subscribe lambdas that record what is raised, so
// one comparison at the end proves both the values and the absence of extra events. The scroll
// list is fed by a counting data source, which tells reused row views from new ones. The rich text
// cases need no canvas and run without the fixture.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = ui::MakeCanvas("Canvas");
  }
  Canvas* canvas = nullptr;
};

}  // namespace

TEST_F(UiTest, RectsNestAndCanvasWidensToTheWindowShape) {
  SceneObject* panel = ui::MakeObject(canvas->gameObject(), "Panel", {100, 200, 300, 400});
  SceneObject* inner = panel->scene()->CreateObject("Inner", panel);
  // Fill takes insets in the order left, top, right, bottom: inside 300 by 400 they leave 300 - 10
  // - 30 = 260 by 400 - 20 - 40 = 340, starting at 110, 220.
  ui::Fill(inner, 10, 20, 30, 40);
  EXPECT_EQ(CanvasRectOf(inner), (Rect{110, 220, 260, 340}));
  // An object without a RectTransform fills its parent.
  EXPECT_EQ(CanvasRectOf(panel->scene()->CreateObject("Plain", inner)), CanvasRectOf(inner));

  // A window twice as wide as the portrait reference keeps the height: 1280 units, scale 1, width 1440.
  Canvas::SetScreenSize(1440, 1280);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
  EXPECT_EQ(canvas->size(), (Vec2{1440, 1280}));
  // Half-size window: everything halves on screen.
  Canvas::SetScreenSize(360, 640);
  // 360 / 720 and 640 / 1280 both give 0.5, and ScreenToCanvas divides by that scale: 50, 100 in
  // the window becomes 100, 200 in canvas units.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(canvas->ScreenToCanvas({50, 100}), (Vec2{100, 200}));
  // A right-anchored element follows the right edge.
  auto* rt = ui::MakeObject(canvas->gameObject(), "Corner", {})->GetComponent<RectTransform>();
  // Anchor and pivot both sit on the right edge, so the offset of -10 puts the element's own right
  // side at 1440 - 10 = 1430 and its left side at 1430 - 50 = 1380.
  rt->anchorMin = rt->anchorMax = {1, 0};
  rt->pivot = {1, 0};
  rt->anchoredPosition = {-10, 10};
  rt->sizeDelta = {50, 50};
  Canvas::SetScreenSize(1440, 1280);
  EXPECT_EQ(rt->canvasRect(), (Rect{1380, 10, 50, 50}));
}

TEST(RichText, ColourTags) {
  const Color base = Color::white();
  const Color red = Color::FromBytes(0xD7, 0x49, 0x47);
  const Color green = Color::FromBytes(0xBA, 0xDC, 0x58);
  struct Case {
    std::string in;
    std::vector<TextRun> out;
  };
  const std::vector<Case> cases = {
      {"plain", {{"plain", base}}},
      {"<color=#D74947>达成成就</color>", {{"达成成就", red}}},
      {"a<color=#d74947>b</color>c", {{"a", base}, {"b", red}, {"c", base}}},
      {"<color=#BADC58>x<color=#D74947>y</color>z</color>", {{"x", green}, {"y", red}, {"z", green}}},
      // Malformed or unknown tags stay as written; a stray closing tag too.
      {"<color=#12>x</color>", {{"<color=#12>x</color>", base}}},
      {"a</color>b", {{"a</color>b", base}}},
      {"<b>x</b>", {{"<b>x</b>", base}}},
      // An unclosed tag colours to the end.
      {"<color=#D74947>open", {{"open", red}}},
      {"<color=#D74947></color>", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRichText(c.in, base), c.out) << c.in;
  // An alpha byte in the tag is multiplied by the base colour's alpha: 0x80 is 128 / 255 =
  // 0.50196, times 0.5 gives 0.25098.
  EXPECT_EQ(ParseRichText("<color=#FF000080>h</color>", Color(1, 1, 1, 0.5f))[0].color.a, 0.25098041f);
  EXPECT_EQ(StripRichText("<color=#BADC58>张三 进入了青铜时代！</color>"), "张三 进入了青铜时代！");
}

// A line breaks between units only: closing punctuation never starts a line and opening punctuation never
// ends one, in Chinese as in Latin text; a Chinese character stands alone and a word keeps its spaces.
TEST(LineBreak, PunctuationStaysWithTheTextItBelongsTo) {
  using V = std::vector<std::string>;
  const struct {
    std::string in;
    V out;
  } cases[] = {
      {"建造、升级。", V{"建", "造、", "升", "级。"}},
      {"（金钱）不足！", V{"（金", "钱）", "不", "足！"}},
      {"点击“开始”", V{"点", "击", "“开", "始”"}},
      {"Hello, world.", V{"Hello, ", "world."}},
      {"共100%的GDP", V{"共", "100%", "的", "GDP"}},
      {"。开头", V{"。", "开", "头"}},
      {"", V{}},
  };
  for (const auto& c : cases) EXPECT_EQ(LineBreakUnits(c.in), c.out) << c.in;
}

TEST_F(UiTest, ToggleSliderDropdownRaiseOnlyOnChange) {
  auto* toggle = ui::MakeToggle(canvas->gameObject(), "T", {0, 0, 40, 40});
  std::vector<bool> toggled;
  toggle->onValueChanged.Subscribe([&](bool on) { toggled.push_back(on); });
  // Already off, so no event. The click then raises the one event expected; setting it on again is
  // no change, the silent setter turns it off unannounced, and a click while not interactable does
  // nothing.
  toggle->SetIsOn(false);
  toggle->Click();
  toggle->SetIsOn(true);
  toggle->SetIsOnWithoutNotify(false);
  toggle->interactable = false;
  toggle->Click();
  EXPECT_EQ(toggled, (std::vector<bool>{true}));
  EXPECT_FALSE(toggle->isOn());

  auto* slider = ui::MakeSlider(canvas->gameObject(), "S", {0, 100, 200, 20}, 0, 10, 0);
  // Must be on before the values below are set: rounding comes before the comparison with the old
  // value, so 3.4 and 2.6 are the same 3.
  slider->wholeNumbers = true;
  std::vector<float> slid;
  slider->onValueChanged.Subscribe([&](float v) { slid.push_back(v); });
  slider->SetValue(3.4f);   // rounds to 3
  slider->SetValue(2.6f);   // also 3: no event
  slider->SetValue(99);     // clamps to 10
  slider->SetValue(std::numeric_limits<float>::quiet_NaN());  // the minimum, never NaN
  EXPECT_EQ(slid, (std::vector<float>{3, 10, 0}));
  slider->SetNormalizedValue(0.5f);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);

  auto* drop = ui::MakeDropdown(canvas->gameObject(), "D", {0, 200, 200, 40});
  std::vector<int> chosen;
  drop->onValueChanged.Subscribe([&](int v) { chosen.push_back(v); });
  drop->AddOptions({"全部", "原始时代", "石器时代"});
  drop->SetValue(2);
  drop->SetValue(7);  // clamped to the last option: unchanged
  EXPECT_EQ(chosen, (std::vector<int>{2}));
  EXPECT_EQ(drop->captionText(), "石器时代");
  drop->ClearOptions();
  EXPECT_EQ(drop->captionText(), "");
}

TEST_F(UiTest, InputFieldCountsCharactersNotBytes) {
  // A limit of 0 means no limit. Otherwise it counts characters, so an emoji of four UTF-8 bytes
  // takes one place, and a piece that only partly fits is cut, not refused.
  struct Case {
    int limit;
    std::vector<std::string> typed;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {0, {"abc", "中文"}, "abc中文"},
      {3, {"ab", "中文"}, "ab中"},
      {3, {"中文字符"}, "中文字"},
      {2, {"a", "b", "c"}, "ab"},
      {4, {"😀😀😀😀😀"}, "😀😀😀😀"},
  };
  for (const auto& c : cases) {
    auto* f = ui::MakeInputField(canvas->gameObject(), "F", {0, 0, 300, 50}, "", c.limit);
    for (const auto& t : c.typed) f->AppendText(t);
    EXPECT_EQ(f->text(), c.expect) << c.limit;
  }
  auto* f = ui::MakeInputField(canvas->gameObject(), "Name", {0, 0, 300, 50}, "", 4);
  std::vector<std::string> changed, ended;
  f->onValueChanged.Subscribe([&](const std::string& s) { changed.push_back(s); });
  f->onEndEdit.Subscribe([&](const std::string& s) { ended.push_back(s); });
  f->SetText("文明之光永存");  // cut to the limit
  f->Backspace();              // removes one whole character
  f->Backspace();
  f->Focus();
  EXPECT_TRUE(f->isFocused());
  f->EndEdit();
  EXPECT_EQ(changed, (std::vector<std::string>{"文明之光", "文明之", "文明"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"文明"}));
  EXPECT_EQ(InputField::focused(), nullptr);
  // A destroyed field never stays focused.
  f->Focus();
  Destroy(f->gameObject());
  // The focus is checked after a frame step, so the test does not require Destroy to clear it on
  // the spot.
  FrameLoop::Step(0.1f);
  EXPECT_EQ(InputField::focused(), nullptr);
}

namespace {

/// Rows are labelled "row N"; counts how many views were made and how often rows were bound.
class Rows : public ScrollListDataSource {
 public:
  int count = 100;
  int made = 0;
  int binds = 0;
  int RowCount(ScrollList&) override { return count; }
  float RowHeight(ScrollList&) override { return 80; }
  SceneObject* MakeRowView(ScrollList&, SceneObject* parent) override {
    ++made;
    return ui::MakeText(parent, "Row", {}, "")->gameObject();
  }
  void BindRow(ScrollList&, SceneObject* view, int row) override {
    ++binds;
    // Relies on MakeRowView having put the Text on the very object it returned. A recycled view
    // still holds its old row's text, so each bind must overwrite it.
    view->GetComponent<Text>()->text = "row " + std::to_string(row);
  }
};

// Gives an empty string when the row has no view, so a missing row shows as a text mismatch, not a
// null dereference.
std::string RowText(ScrollList* list, int row) {
  SceneObject* v = list->ViewForRow(row);
  return v ? v->GetComponent<Text>()->text : "";
}

}  // namespace

TEST_F(UiTest, ScrollListMakesOnlyVisibleRowsAndRecyclesThem) {
  Rows rows;
  auto* list = ui::MakeScrollList(canvas->gameObject(), "List", {0, 100, 720, 400});
  list->dataSource = &rows;
  list->ReloadData();
  EXPECT_EQ(list->VisibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(rows.made, 5);
  EXPECT_EQ(CanvasRectOf(list->ViewForRow(1)), (Rect{0, 180, 720, 80}));

  list->SetScrollPosition(1000);  // rows 12.5 .. 17.5 in view
  EXPECT_EQ(list->VisibleRows(), (std::vector<int>{12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(RowText(list, 12), "row 12");
  EXPECT_EQ(RowText(list, 17), "row 17");
  EXPECT_EQ(CanvasRectOf(list->ViewForRow(13)), (Rect{0, 100 + 13 * 80 - 1000, 720, 80}));
  const int madeAfterScroll = rows.made;
  list->SetScrollPosition(4000);
  list->SetScrollPosition(0);
  EXPECT_EQ(rows.made, madeAfterScroll);  // scrolling only reuses
  EXPECT_EQ(list->madeViews(), static_cast<size_t>(madeAfterScroll));
  // A small scroll rebinds only the row that came into view.
  const int binds = rows.binds;
  // The view now spans 10 to 410: row 5, which starts at 400, comes in while rows 0 to 4 keep
  // their binding.
  list->ScrollBy(10);
  EXPECT_EQ(rows.binds, binds + 1);

  // Scrolling is clamped to the content; a shorter reload starts at the top with fewer rows.
  list->SetScrollPosition(1e9f);
  EXPECT_FLOAT_EQ(list->scrollPosition(), 100 * 80 - 400);
  rows.count = 2;
  // Two rows make 160 units of content in a view of 400, so the highest scroll position is 0 and
  // the requested 500 falls back to it.
  list->ReloadData(500);
  EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
  EXPECT_EQ(list->VisibleRows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(RowText(list, 1), "row 1");
  // Active children are counted because VisibleRows alone would not reveal an old view left on
  // screen.
  size_t shown = 0;
  for (SceneObject* c : list->gameObject()->children()) shown += c->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 2u);
  rows.count = 0;
  list->ReloadData();
  EXPECT_TRUE(list->VisibleRows().empty());
}

TEST_F(UiTest, QueryFindsByPathAndPresses) {
  SceneObject* market = ui::MakeObject(canvas->gameObject(), "Market", {0, 0, 720, 600});
  int clicks = 0;
  ui::MakeButton(market, "Exit", {600, 0, 120, 60}, "关闭")->onClick.Subscribe([&] { ++clicks; });
  SceneObject* other = ui::MakeObject(canvas->gameObject(), "Other", {0, 0, 10, 10});
  ui::MakeButton(other, "Exit", {0, 0, 10, 10}, "");

  // A path may begin below the root, while PathOf gives the full one. The parent's name tells this
  // Exit from the one under Other.
  EXPECT_EQ(UiQuery::PathOf(UiQuery::Find("Market/Exit")), "Canvas/Market/Exit");
  EXPECT_EQ(UiQuery::FindAll("Exit").size(), 2u);
  EXPECT_EQ(UiQuery::TextOf("Market/Exit"), "关闭");
  EXPECT_TRUE(UiQuery::Press("Canvas/Market/Exit"));
  EXPECT_EQ(clicks, 1);
  // Only the parent is switched off, yet the button can no longer be pressed; Find with true as
  // its second argument still reaches it.
  market->SetActive(false);
  EXPECT_FALSE(UiQuery::Press("Market/Exit"));
  EXPECT_NE(UiQuery::Find("Market/Exit", true), nullptr);
  EXPECT_FALSE(UiQuery::Press("Nowhere"));
  EXPECT_EQ(clicks, 1);
}

// The drawing asks every frame for the canvases and the open dropdown; the answers follow each change of the
// scene at once, and a canvas's order is read anew each time.
TEST_F(UiTest, TheDrawnCanvasesAndTheOpenDropdownFollowTheScene) {
  using List = std::vector<Canvas*>;
  Canvas* top = ui::MakeCanvas("Top", 5);
  EXPECT_EQ(Canvas::ActiveInOrder(), (List{canvas, top}));
  top->sortingOrder = -1;
  EXPECT_EQ(Canvas::ActiveInOrder(), (List{top, canvas}));
  top->gameObject()->SetActive(false);
  EXPECT_EQ(Canvas::ActiveInOrder(), (List{canvas}));
  top->gameObject()->SetActive(true);
  canvas->SetEnabled(false);
  EXPECT_EQ(Canvas::ActiveInOrder(), (List{top}));
  canvas->SetEnabled(true);
  Canvas* later = ui::MakeCanvas("Later", 9);
  EXPECT_EQ(Canvas::ActiveInOrder(), (List{top, canvas, later}));
  // Nested in another canvas, it is drawn as part of that one.
  later->gameObject()->SetParent(canvas->gameObject());
  EXPECT_EQ(Canvas::ActiveInOrder(), (List{top, canvas}));
  Destroy(top->gameObject());
  EXPECT_EQ(Canvas::ActiveInOrder(), (List{canvas}));
  FrameLoop::Step(0.1f);  // frees it
  EXPECT_EQ(Canvas::ActiveInOrder(), (List{canvas}));

  EXPECT_EQ(UiRaycast::OpenDropdown(), nullptr);
  Dropdown* choice = ui::MakeDropdown(canvas->gameObject(), "Choice", {0, 0, 200, 60});
  choice->options = {"一", "二"};
  choice->Show();
  EXPECT_EQ(UiRaycast::OpenDropdown(), choice);
  choice->Hide();
  EXPECT_EQ(UiRaycast::OpenDropdown(), nullptr);
  choice->Show();
  choice->gameObject()->SetActive(false);
  EXPECT_EQ(UiRaycast::OpenDropdown(), nullptr);
  choice->gameObject()->SetActive(true);
  choice->Show();
  EXPECT_EQ(UiRaycast::OpenDropdown(), choice);
  Destroy(choice->gameObject());
  FrameLoop::Step(0.1f);
  EXPECT_EQ(UiRaycast::OpenDropdown(), nullptr);
}
