// Pointer gestures and the map camera: taps with world points, presses on buttons, drags, pinch and wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/camera.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "engine/ui_build.h"
#include "engine/ui_query.h"
#include "engine/ui_scroll_list.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(720, 1280);
    SceneObject* rig = CreateObject("MapCamera");
    camera = rig->AddComponent<Camera>();
    camera->orthographicSize = 10;
    zoom = rig->AddComponent<PinchZoomCamera>();
    zoom->damping = 0;
    zoom->minZoom = 2;
    zoom->maxZoom = 40;
    canvas = ui::MakeCanvas("Canvas");
    button = ui::MakeButton(canvas->gameObject(), "Build", {0, 0, 200, 100}, "建造");
    button->onClick.Subscribe([this] { ++clicks; });
    tapToken = Input::onTap().Subscribe([this](const Tap& t) { taps.push_back(t); });
    FrameLoop::Step(0.02f);  // starts the zoom component
  }
  void TearDown() override {
    Input::onTap().Unsubscribe(tapToken);
  }
  void Click(Vec2 p) {
    PointerInput::Down(0, p);
    PointerInput::Up(0, p);
  }

  Camera* camera = nullptr;
  PinchZoomCamera* zoom = nullptr;
  Canvas* canvas = nullptr;
  Button* button = nullptr;
  int clicks = 0;
  std::vector<Tap> taps;
  uint64_t tapToken = 0;
};

}  // namespace

TEST_F(InputTest, ScreenAndWorldRoundTrip) {
  camera->SetPosition({3, -2});
  for (Vec2 s : {Vec2{0, 0}, Vec2{360, 640}, Vec2{719, 1279}, Vec2{100.5f, 900.25f}}) {
    const Vec2 w = camera->ScreenToWorldPoint(s);
    const Vec2 back = camera->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, s.x, 1e-3) << s.x;
    EXPECT_NEAR(back.y, s.y, 1e-3) << s.y;
  }
  // The centre of the window is the camera's position; y grows upwards in the world.
  EXPECT_EQ(camera->ScreenToWorldPoint({360, 640}), (Vec2{3, -2}));
  EXPECT_EQ(camera->ScreenToWorldPoint({360, 0}), (Vec2{3, 8}));
  EXPECT_EQ(camera->worldMin(), (Vec2{3 - 720 / 128.0f, -12}));
}

TEST_F(InputTest, PressOnButtonClicksAndTapsOverTheInterface) {
  Click({50, 50});
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_TRUE(taps[0].startedOverGui);

  Click({360, 640});  // the map
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_FALSE(taps[1].startedOverGui);
  EXPECT_EQ(taps[1].worldPosition, (Vec2{0, 0}));

  // Pressed on the button, released off it: no click.
  PointerInput::Down(0, {50, 50});
  PointerInput::Up(0, {300, 50});
  EXPECT_EQ(clicks, 1);
  // A secondary button never clicks nor taps.
  PointerInput::Down(0, {50, 50}, 1);
  PointerInput::Up(0, {50, 50}, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(taps.size(), 3u);  // the press released off the button is still a tap
  // An inactive or non-interactable button lets the press through to the map.
  button->interactable = false;
  Click({50, 50});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(taps.back().startedOverGui);  // its image still covers the map
  button->gameObject()->SetActive(false);
  Click({50, 50});
  EXPECT_FALSE(taps.back().startedOverGui);
}

// A button that cannot be pressed now (a price out of reach) and listens for refusals tells the press it
// refused, by the finger or by a test's press; it never clicks. One that does not listen stays silent.
TEST_F(InputTest, ANonInteractableButtonReportsTheRefusedPress) {
  int refused = 0;
  button->interactable = false;
  Click({50, 50});
  EXPECT_EQ(refused, 0);
  button->onRefused.Subscribe([&refused] { ++refused; });
  Click({50, 50});
  EXPECT_EQ(refused, 1);
  EXPECT_FALSE(UiQuery::Press(button->gameObject()));
  EXPECT_EQ(refused, 2);
  button->Click();  // the handlers' own call does nothing
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(refused, 2);
  button->interactable = true;
  Click({50, 50});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(refused, 2);
  button->interactable = false;
  button->gameObject()->SetActive(false);
  Click({50, 50});
  EXPECT_EQ(refused, 2);
}

// A window shown while a finger is down, or a moment before it landed (a double tap's second press),
// takes nothing from that press; the next press acts on it.
TEST_F(InputTest, APressNeverActsOnAWindowShownAfterItBegan) {
  SceneObject* window = ui::MakeObject(canvas->gameObject(), "Window", {0, 600, 720, 400});
  Button* row = ui::MakeButton(window, "Row", {0, 0, 720, 100}, "建造");
  int rows = 0;
  row->onClick.Subscribe([&rows] { ++rows; });
  window->SetActive(false);

  // Pressed on the map, the window opens under the finger, released on the row.
  PointerInput::Down(0, {360, 650});
  window->SetActive(true);
  PointerInput::Up(0, {360, 650});
  EXPECT_EQ(rows, 0);
  // Pressed on the row of a window that closes and opens again before the release.
  PointerInput::Down(0, {360, 650});
  window->SetActive(false);
  window->SetActive(true);
  PointerInput::Up(0, {360, 650});
  EXPECT_EQ(rows, 0);
  // A window opened under an element's press (its parent shown again) gives no click either.
  PointerInput::Down(0, {50, 50});
  canvas->gameObject()->SetActive(false);
  canvas->gameObject()->SetActive(true);
  PointerInput::Up(0, {50, 50});
  EXPECT_EQ(clicks, 0);
  Click({360, 650});
  EXPECT_EQ(rows, 1);

  // With a settling time (the desktop window's), a press right after the window showed does nothing.
  PointerInput::openSettleSeconds = 0.3f;
  window->SetActive(false);
  window->SetActive(true);
  FrameLoop::Step(0.1f);
  Click({360, 650});
  EXPECT_EQ(rows, 1);
  FrameLoop::Step(0.25f);
  Click({360, 650});
  EXPECT_EQ(rows, 2);
}

TEST_F(InputTest, AMaskedViewTakesPressesOnlyInsideIt) {
  // A row scrolled half out of its view: only the part inside the view can be pressed.
  SceneObject* view = ui::MakeObject(canvas->gameObject(), "View", {0, 400, 400, 200});
  view->AddComponent<RectMask>();
  int rowClicks = 0;
  ui::MakeButton(view, "Row", {0, 150, 400, 100}, "行")->onClick.Subscribe([&] { ++rowClicks; });
  Click({100, 580});
  EXPECT_EQ(rowClicks, 1);
  Click({100, 620});  // below the view, still on the row
  EXPECT_EQ(rowClicks, 1);
  EXPECT_FALSE(taps.back().startedOverGui);
}

TEST_F(InputTest, DragPansAndIsNeverATap) {
  camera->SetPosition({0, 0});
  PointerInput::Down(0, {360, 640});
  PointerInput::Move(0, {365, 640});  // within the threshold: nothing moves
  EXPECT_EQ(camera->position(), (Vec2{0, 0}));
  PointerInput::Move(0, {424, 640});
  PointerInput::Move(0, {424, 704});
  PointerInput::Up(0, {424, 704});
  EXPECT_TRUE(taps.empty());
  // The world point under the finger stayed under it: 64 px right and down is 1 unit at size 10.
  EXPECT_NEAR(camera->position().x, -1, 1e-4);
  EXPECT_NEAR(camera->position().y, 1, 1e-4);
  // A drag that begins on a button neither clicks it nor pans.
  const Vec2 before = camera->position();
  PointerInput::Down(0, {50, 50});
  PointerInput::Move(0, {150, 50});
  PointerInput::Up(0, {50, 50});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(taps.empty());
  EXPECT_EQ(camera->position(), before);
}

TEST_F(InputTest, WheelAndPinchZoomClampedAndListsTakeTheWheel) {
  PointerInput::Wheel({360, 640}, 1);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 9);
  PointerInput::Wheel({360, 640}, -100);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 40);

  // Fingers apart to twice their distance: the view halves; no tap comes out of a pinch.
  PointerInput::Down(1, {300, 600});
  PointerInput::Down(2, {400, 600});
  PointerInput::Move(2, {500, 600});
  PointerInput::Up(1, {300, 600});
  PointerInput::Up(2, {500, 600});
  EXPECT_FLOAT_EQ(camera->orthographicSize, 20);
  EXPECT_TRUE(taps.empty());

  class Rows : public ScrollListDataSource {
    int RowCount(ScrollList&) override { return 50; }
    float RowHeight(ScrollList&) override { return 100; }
    SceneObject* MakeRowView(ScrollList&, SceneObject* p) override { return ui::MakeText(p, "R", {}, "")->gameObject(); }
    void BindRow(ScrollList&, SceneObject*, int) override {}
  } rows;
  auto* list = ui::MakeScrollList(canvas->gameObject(), "List", {0, 800, 720, 400});
  list->dataSource = &rows;
  list->ReloadData();
  PointerInput::Wheel({360, 1000}, -2);
  EXPECT_FLOAT_EQ(list->scrollPosition(), 2 * list->wheelStep);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 20);
  // Dragging the list up scrolls it by the same distance.
  PointerInput::Down(0, {360, 1100});
  PointerInput::Move(0, {360, 1000});
  PointerInput::Move(0, {360, 900});
  PointerInput::Up(0, {360, 900});
  EXPECT_FLOAT_EQ(list->scrollPosition(), 2 * list->wheelStep + 200);
  EXPECT_TRUE(taps.empty());
}

TEST_F(InputTest, DampedZoomArrivesAndDropdownTakesTheNextPress) {
  zoom->damping = 10;
  zoom->ZoomTo(5);
  FrameLoop::Step(0.05f);
  EXPECT_GT(camera->orthographicSize, 5);
  EXPECT_LT(camera->orthographicSize, 10);
  for (int i = 0; i < 200; ++i) FrameLoop::Step(0.05f);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 5);

  auto* drop = ui::MakeDropdown(canvas->gameObject(), "Age", {300, 0, 200, 50});
  drop->AddOptions({"全部", "原始时代", "石器时代"});
  std::vector<int> chosen;
  drop->onValueChanged.Subscribe([&](int v) { chosen.push_back(v); });
  Click({400, 25});
  EXPECT_TRUE(drop->expanded());
  Click({400, 175});  // the third row below the box: "石器时代"
  EXPECT_FALSE(drop->expanded());
  EXPECT_EQ(chosen, (std::vector<int>{2}));
  Click({400, 25});
  Click({50, 50});  // a press outside closes it and reaches nothing else
  EXPECT_FALSE(drop->expanded());
  EXPECT_EQ(clicks, 0);
}
