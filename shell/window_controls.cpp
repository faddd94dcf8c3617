// The small interface controls: double click, background cancel, drag, switch, notes and tap zoom.
#include "shell/window_controls.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui_build.h"

namespace ui = engine::ui;

// Works by difference: it finds where the pivot is now and shifts the element by what is missing,
// so the anchors need not be known. With x 100, width 80 and pivot 0.5 the pivot is at 140; for a
// target of 200 the element moves by 60. One unit of anchoredPosition is taken as one canvas unit.
void PlaceAtCanvasPoint(engine::SceneObject* object, engine::Vec2 p) {
  if (object == nullptr) return;
  auto* rt = object->GetComponent<engine::RectTransform>();
  if (rt == nullptr) {
    object->transform.position = p;
    return;
  }
  const engine::Rect r = engine::CanvasRectOf(object);
  const engine::Vec2 pivot{r.x + rt->pivot.x * r.w, r.y + rt->pivot.y * r.h};
  rt->anchoredPosition.x += p.x - pivot.x;
  rt->anchoredPosition.y += p.y - pivot.y;
}

// The caller passes the resting scale because the current one may be in the middle of a punch;
// quick taps would otherwise add up. The punch is a tenth of it: 0.12 for a resting scale of 1.2.
void TapZoom(engine::SceneObject* object, float rest) {
  if (object == nullptr) return;
  engine::PunchScale(object, {rest, rest}, {rest * 0.1f, rest * 0.1f}, 0.2f, 10, 1);
}

// ---- SlidePanel ----

engine::MoveTween* SlidePanel::Tween() {
  // The resting place is recorded once, before the first slide moves the panel. Read again during
  // a slide, a place on the way would become the new resting place.
  if (!haveRest_) {
    if (auto* rt = gameObject()->GetComponent<engine::RectTransform>()) rest_ = rt->anchoredPosition;
    haveRest_ = true;
  }
  if (tween_ == nullptr || tween_->destroyed()) {
    tween_ = gameObject()->AddComponent<engine::MoveTween>();
    tween_->realTime = true;
    // Subscribed once per tween. hideAtEnd_ is read when the tween completes, so the latest
    // SlideIn or SlideOut decides whether the panel hides.
    tween_->onComplete.Subscribe([this] {
      if (hideAtEnd_) gameObject()->SetActive(false);
    }, this);
  }
  // Set on each call, so a changed seconds applies from the next slide.
  tween_->duration = seconds;
  return tween_;
}

void SlidePanel::SlideIn() {
  engine::MoveTween* t = Tween();
  // Cleared before the restart, so that a SlideIn during a SlideOut leaves the panel visible.
  hideAtEnd_ = false;
  gameObject()->SetActive(true);
  t->Kill();
  t->fromCurrent = false;
  // Starts at the full offset even if a SlideOut was only half done. With rest (0, 0) and offset
  // (0, 300) it runs from (0, 300) to (0, 0).
  t->from = {rest_.x + offset.x, rest_.y + offset.y};
  t->to = rest_;
  t->Restart();
}

void SlidePanel::SlideOut() {
  // Called before the test for hidden, so the resting place is recorded even when there is nothing
  // to slide.
  engine::MoveTween* t = Tween();
  if (!gameObject()->activeSelf()) return;
  hideAtEnd_ = true;
  t->Kill();
  // Leaves from wherever the panel is, so interrupting a SlideIn causes no jump.
  t->fromCurrent = true;
  t->to = {rest_.x + offset.x, rest_.y + offset.y};
  t->Restart();
}

bool SlidePanel::sliding() const { return tween_ != nullptr && !tween_->destroyed() && tween_->isPlaying(); }

// The offset counts only when the component is made; for an object that already has one the
// argument is ignored.
SlidePanel* Slide(engine::SceneObject* object, engine::Vec2 offset) {
  if (object == nullptr) return nullptr;
  auto* s = object->GetComponent<SlidePanel>();
  if (s == nullptr) {
    s = object->AddComponent<SlidePanel>();
    s->offset = offset;
  }
  return s;
}

// ---- ListScroll ----

void ListScroll::Awake() {
  if (gameObject()->GetComponent<engine::RectMask>() == nullptr) gameObject()->AddComponent<engine::RectMask>();
}

void ListScroll::ScrollBy(float d) {
  if (content == nullptr) return;
  const float view = engine::CanvasRectOf(gameObject()).h;
  // The inner max keeps the upper bound from going below zero when the list is shorter than the
  // view, which std::clamp does not allow; such a list stays at 0. With full 900 and view 600,
  // scroll 250 plus 100 stops at 300.
  scroll = std::clamp(scroll + d, 0.0f, std::max(0.0f, full - view));
  if (auto* rt = content->GetComponent<engine::RectTransform>()) rt->anchoredPosition.y = -scroll;
}

void ListScroll::OnDrag(engine::PointerEventData& e) {
  const engine::Canvas* c = engine::Canvas::Find(gameObject());
  // The drag distance is divided by the canvas scale to get canvas units, and its sign is turned
  // because the content follows the finger: a delta of -30 at scale 1.5 scrolls on by 20.
  ScrollBy(-e.delta.y / (c != nullptr ? c->scaleFactor() : 1.0f));
}

float LayoutScrollList(engine::SceneObject* content, float spacing) {
  if (content == nullptr) return 0;
  const float h = ui::StackVertical(content, spacing);
  // An empty list still gets a height of 1, while the scroll and the caller receive the real
  // height.
  if (auto* rt = content->GetComponent<engine::RectTransform>()) rt->sizeDelta.y = std::max(h, 1.0f);
  if (content->parent() != nullptr)
    if (auto* scroll = content->parent()->GetComponent<ListScroll>()) {
      scroll->full = h;
      // Moves nothing by itself but clamps again for the new height: at scroll 300 in a view of
      // 600, a list that shrinks to 700 goes back to 100.
      scroll->ScrollBy(0);
    }
  return h;
}

// ---- WindowButton ----

void WindowButton::Awake() { rectTransform = gameObject()->GetComponent<engine::RectTransform>(); }

void WindowButton::OnPointerClick(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::Left) return;
  // A second click in time raises DoubleClick and then Click as well, so Click handlers run for
  // both clicks of a pair.
  if (isDouble) DoubleClick.Invoke();
  Click.Invoke();
  // Tested after the events, since a handler may have disabled or hidden the button.
  if (isActiveAndEnabled()) StartCoroutine(DoubleWindow());
}

engine::Routine WindowButton::DoubleWindow() {
  isDouble = true;
  // Real time: a paused game still tells a double click from two clicks.
  co_await engine::WaitForSecondsRealtime(isDoubleDelay);
  isDouble = false;
}

void WindowButton::OnPointerEnter(engine::PointerEventData&) { Enter.Invoke(); }

void WindowButton::OnPointerExit(engine::PointerEventData&) { Exit.Invoke(); }

void WindowButton::OnDrag(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::Left) return;
  // The pivot jumps to the pointer, wherever on the button the drag began.
  PlaceAtCanvasPoint(gameObject(), e.canvasPosition);
}

// ---- BackGroundUI ----

namespace {
void CollectButtons(engine::SceneObject* o, std::vector<WindowButton*>& out) {
  // An inactive object ends the search of its whole branch. The list is taken once, in Start, so
  // buttons activated later are not in it.
  if (o->destroyed() || !o->activeInHierarchy()) return;
  for (const auto& c : o->components())
    if (auto* b = dynamic_cast<WindowButton*>(c.get()); b != nullptr && !b->destroyed()) out.push_back(b);
  for (engine::SceneObject* ch : o->children()) CollectButtons(ch, out);
}
}  // namespace

void BackGroundUI::Start() {
  CollectButtons(gameObject(), allWindwo);
  Debug::Log(std::to_string(allWindwo.size()));
}

void BackGroundUI::OnPointerDown(engine::PointerEventData&) {
  // Listeners of the background run before the buttons receive their Cancel.
  OnClick.Invoke();
  for (WindowButton* b : allWindwo)
    if (b != nullptr && !b->destroyed()) b->OnPointerCancel();
}

void BackGroundUI::EnterGame() { engine::SceneManager::LoadSceneAsync(scencename); }

void BackGroundUI::Exit() { Application::Quit(); }

// ---- UiDrag ----

void UiDrag::Awake() {
  if (rect == nullptr) rect = gameObject()->GetComponent<engine::RectTransform>();
  if (btn == nullptr) btn = gameObject()->GetComponent<engine::Button>();
  if (btn) btn->onClick.Subscribe([] { Debug::Log("点击"); }, this);
}

void UiDrag::OnBeginDrag(engine::PointerEventData&) {
  // Switched off for the length of the drag, so that the release at its end does not count as a
  // click.
  if (btn) btn->interactable = false;
}

void UiDrag::OnDrag(engine::PointerEventData& e) { PlaceAtCanvasPoint(gameObject(), e.canvasPosition); }

void UiDrag::OnEndDrag(engine::PointerEventData&) {
  if (btn) btn->interactable = true;
}

// ---- SwtichUI ----

namespace {
/// Moves the handle onto a marker: the marker's pivot point on the canvas.
void MoveOnto(engine::SceneObject* handle, engine::SceneObject* marker) {
  if (handle == nullptr || marker == nullptr) return;
  const engine::Rect r = engine::CanvasRectOf(marker);
  engine::Vec2 p{r.x, r.y};
  // A marker without a RectTransform has no pivot, so the corner of its rectangle is used.
  if (auto* rt = marker->GetComponent<engine::RectTransform>()) p = {r.x + rt->pivot.x * r.w, r.y + rt->pivot.y * r.h};
  PlaceAtCanvasPoint(handle, p);
}
}  // namespace

void SwtichUI::OnPointerClick(engine::PointerEventData& e) {
  if (e.button != engine::PointerEventData::Left) return;
  if (openSelf) {
    Close();
  } else {
    Open();
  }
}

void SwtichUI::Open() {
  // The event comes before the state changes: on a click that opens, listeners still read openSelf
  // as false. Calling Open on an open switch raises the event again.
  OnOpen.Invoke();
  OpenFun();
}

void SwtichUI::Close() {
  OnClose.Invoke();
  CloseFun();
}

// Sets state and looks only, so code can show a stored setting without triggering the listeners.
// Parts that are not wired are skipped.
void SwtichUI::OpenFun() {
  openSelf = true;
  if (thisRender) thisRender->color.a = 1;
  MoveOnto(handler, enPos);
}

void SwtichUI::CloseFun() {
  openSelf = false;
  if (thisRender) thisRender->color.a = 0;
  MoveOnto(handler, starPos);
}

// ---- NoteUI, NoteButton, ButtonZoom ----

void NoteUI::Build() {
  engine::SceneObject* self = gameObject();
  // Nothing is touched when all three parts are wired; otherwise only what is missing is added.
  if (close != nullptr && titleText != nullptr && contentText != nullptr) return;
  if (engine::Canvas::Find(self) == nullptr) self->AddComponent<engine::Canvas>()->sortingOrder = 160;
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Place(self, {60, 360, 600, 560});
  if (self->GetComponent<engine::Image>() == nullptr) self->AddComponent<engine::Image>()->color = Color::FromBytes(0x2F, 0x35, 0x42);
  if (titleText == nullptr) titleText = ui::MakeText(self, "Title", {20, 16, 560, 60}, "", 32, Color::FromBytes(0xF9, 0xCA, 0x24));
  if (contentText == nullptr) contentText = ui::MakeText(self, "Content", {20, 90, 560, 360}, "", 26);
  if (close == nullptr) close = ui::MakeButton(self, "Close", {200, 466, 200, 76}, "关闭");
}

void NoteUI::Awake() {
  MonoSingleton<NoteUI>::Awake();
  // Has to come before the subscription below, which uses close without a test.
  Build();
  close->onClick.Subscribe([this] { Close(); }, this);
  gameObject()->SetActive(false);
}

void NoteUI::Show(const std::string& title, const std::string& content) {
  gameObject()->SetActive(true);
  if (titleText) titleText->text = title;
  if (contentText) contentText->text = content;
}

void NoteUI::Close() { gameObject()->SetActive(false); }

void NoteButton::Awake() {
  // Only x is read and TapZoom uses it for both axes, so the button is expected to have a uniform
  // scale.
  orginalValue = gameObject()->transform.localScale.x;
  if (auto* b = gameObject()->GetComponent<engine::Button>()) b->onClick.Subscribe([this] { ShowNote(); }, this);
}

void NoteButton::ShowNote() {
  NoteUI::Instance()->Show(title, content);
  DoZoom();
}

void ButtonZoom::Awake() {
  // Taken on wake, before a tap can change the scale, so that each zoom is played around the
  // original size.
  orginalValue = gameObject()->transform.localScale.x;
  button = gameObject()->GetComponent<engine::Button>();
  if (button) button->onClick.Subscribe([this] { DoZoom(); }, this);
}
