// The window framework: deferred open and close, button wiring, the pooled-list window and the manager.
#include "shell/window_ui.h"

#include <algorithm>

#include "core/game_object_pool.h"
#include "engine/time.h"
#include "shell/warning_window.h"

// ---- helpers ----

void MoveToLastSibling(engine::SceneObject* object) {
  if (object == nullptr) return;
  engine::SceneObject* parent = object->parent();
  // An object without a parent, or one that is already last, is left alone. The parent's list
  // holds at least this object, so back() is valid.
  if (parent == nullptr || parent->children().back() == object) return;
  // Re-attaching changes nothing else only when the object's activity is the same with and without the
  // parent: it is hidden itself, or its parent is shown.
  if (object->activeSelf() && !parent->activeInHierarchy()) return;
  // Detached first, so that the second call adds it anew at the end of the parent's children.
  object->SetParent(nullptr);
  object->SetParent(parent);
}

namespace {
/// The canvas of the nearest ancestor that has one, starting at the parent; else the object's own.
engine::Canvas* FindCanvas(const engine::Component* c) {
  for (const engine::SceneObject* o = c->gameObject()->parent(); o != nullptr; o = o->parent())
    if (auto* canvas = o->GetComponent<engine::Canvas>()) return canvas;
  return c->gameObject()->GetComponent<engine::Canvas>();
}
}  // namespace

// ---- WindowInvoker ----

namespace {
// A Ref and not a raw pointer: the invoker belongs to a scene and goes with it, which Get then
// sees as null.
engine::Ref<WindowInvoker> invoker;
}  // namespace

WindowInvoker* WindowInvoker::Get(engine::Scene* scene) {
  WindowInvoker* w = invoker.get();
  // A window of another scene gets a new invoker made in that scene, so the calls are run by an
  // object living beside the window.
  if (w == nullptr || w->gameObject()->scene() != scene) {
    w = scene->CreateObject("WindowInvoker")->AddComponent<WindowInvoker>();
    invoker = w;
  }
  return w;
}

// Opens and closes are queued here and run by Update. Repeated calls stay separate entries: two
// closes in the list close the window twice.
void WindowInvoker::Schedule(WindowUI* window, Call call, float seconds) {
  if (window == nullptr || window->gameObject() == nullptr) return;
  WindowInvoker* w = Get(window->gameObject()->scene());
  const double wait = seconds > 0 ? seconds : 0;
  // Real time keeps windows working while the game is paused. The frame number holds even a call
  // without delay back to a later frame, and the order number settles equal due times.
  w->entries_.push_back(Entry{window, call, Time::realtimeSinceStartup() + wait, Time::frameCount(), w->nextOrder_++});
}

void WindowInvoker::Cancel(const WindowUI* window, Call call) {
  WindowInvoker* w = invoker.get();
  if (w == nullptr) return;
  // Drops every pending entry of this kind for the window. Open cancels closes and Close cancels
  // opens, so the last request wins.
  std::erase_if(w->entries_, [&](const Entry& e) { return e.call == call && e.window.get() == window; });
}

int WindowInvoker::Pending(const WindowUI* window) {
  WindowInvoker* w = invoker.get();
  if (w == nullptr) return 0;
  return static_cast<int>(std::count_if(w->entries_.begin(), w->entries_.end(),
                                        [&](const Entry& e) { return e.window.get() == window; }));
}

void WindowInvoker::Update() {
  // Time and frame are read once for the whole pass. What a call schedules during the pass carries
  // this frame's number and waits for the next, so the loop comes to an end.
  const double now = Time::realtimeSinceStartup();
  const int64_t frame = Time::frameCount();
  for (;;) {
    // Repeated in each round, because the call just made may have destroyed other windows.
    std::erase_if(entries_, [](const Entry& e) { return e.window.get() == nullptr; });
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->due > now || it->frame >= frame) continue;
      // Earliest due time first, then the order of scheduling. Due 1.0 with order 3, 1.0 with
      // order 1 and 0.8 with order 5 run as 0.8, then order 1, then order 3.
      if (next == entries_.end() || it->due < next->due || (it->due == next->due && it->order < next->order)) next = it;
    }
    if (next == entries_.end()) return;
    // Copied and erased before the call, since a call that schedules or cancels would invalidate
    // the iterator.
    const Entry e = *next;
    entries_.erase(next);
    // A call may schedule or cancel others: the list is searched afresh each time.
    if (WindowUI* window = e.window.get()) {
      if (e.call == Call::Open) {
        window->WindowOpen();
      } else {
        window->DelayClose();
      }
    }
  }
}

// ---- WindowUI ----

void WindowUI::Open() {
  // A refused open changes nothing: a pending close stays pending.
  if (openCondition && !openCondition()) return;
  if (setLastSbilingOnOpen) MoveToLastSibling(gameObject());
  WindowInvoker::Cancel(this, WindowInvoker::Call::Close);
  WindowInvoker::Schedule(this, WindowInvoker::Call::Open, delay);
}

void WindowUI::WindowOpen() {
  if (gameObjectActive) gameObject()->SetActive(true);
  // The event marks the change from closed to open, so opening an open window again does not raise
  // it. openSelf is set afterwards, so handlers still see false.
  if (!openSelf) OnWindowOpen.Invoke();
  openSelf = true;
}

void WindowUI::Close() {
  // Fires at once when closing is asked for, even if closeCondition later refuses the close.
  beforeDelayCloseAction.Invoke();
  WindowInvoker::Cancel(this, WindowInvoker::Call::Open);
  WindowInvoker::Schedule(this, WindowInvoker::Call::Close, closeDelay);
}

void WindowUI::DelayClose() {
  // Asked when the delay is over and not when Close was called. After a refusal the window stays
  // open until Close is called again.
  if (closeCondition && !closeCondition()) return;
  openSelf = false;
  WindowClose();
  OnWindowClose.Invoke();
  // Comes last, so that WindowClose and the handlers still run on an active object. If WindowClose
  // has put up a queued dialog, the open that dialog scheduled activates the object again.
  if (gameObjectActive) gameObject()->SetActive(false);
}

// May run more than once. The exit button is compared with the one already wired: the same one is
// left alone, and for a different one the old subscription is dropped first.
void WindowUI::WindowInit() {
  thisCanvas = FindCanvas(this);
  engine::Button* exit = exitButton.get();
  if (exit != exitWired_.get()) {
    if (engine::Button* old = exitWired_.get()) old->onClick.Unsubscribe(exitToken_);
    exitWired_ = exit;
    exitToken_ = exit ? exit->onClick.Subscribe([this] { Close(); }, this) : 0;
  }
  SetOpenBtn(openButton.get());
}

void WindowUI::SetOpenBtn(engine::Button* button) {
  openButton = button;
  // openWired_ is the button that holds the subscription, openButton the one wanted. Null as the
  // argument just unwires the old button.
  if (button == openWired_.get()) return;
  if (engine::Button* old = openWired_.get()) old->onClick.Unsubscribe(openToken_);
  openWired_ = button;
  openToken_ = button ? button->onClick.Subscribe([this] { Open(); }, this) : 0;
}

// The buttons can outlive the window, and their handlers hold a pointer to it.
void WindowUI::OnDestroy() {
  if (engine::Button* b = exitWired_.get()) b->onClick.Unsubscribe(exitToken_);
  if (engine::Button* b = openWired_.get()) b->onClick.Unsubscribe(openToken_);
}

int WindowUI::PendingCalls() const { return WindowInvoker::Pending(this); }

void WindowUI::ShowWarning(const std::string& title, const std::string& content) {
  // Get makes the dialog when there is none. This form replaces a dialog on screen, while the ones
  // with an action wait their turn.
  WarningWindow::Get()->Show(title, content);
}
void WindowUI::ShowWarning(const std::string& title, const std::string& content, std::function<void()> confirm) {
  WarningWindow::Get()->Show(title, content, std::move(confirm));
}
void WindowUI::ShowWarning(const std::string& title, const std::string& content, std::function<void()> confirm,
                           const std::string& confirmText) {
  WarningWindow::Get()->Show(title, content, std::move(confirm), confirmText);
}
void WindowUI::ShowWarning(const std::string& title, const std::string& content, std::function<void()> confirm,
                           const std::string& confirmText, std::function<void()> cancel, const std::string& cancelText) {
  WarningWindow::Get()->Show(title, content, std::move(confirm), confirmText, std::move(cancel), cancelText);
}

// ---- RootWindowUI ----

void RootWindowUI::WindowOpen() {
  // The old entries go back to the pool before the window appears and before OnWindowOpen is
  // raised; collected afterwards, entries added by a handler would be lost.
  OpenInit();
  WindowUI::WindowOpen();
}

void RootWindowUI::OpenInit() {
  if (root != nullptr) GameObjectPool::Instance()->CollectChildren(root);
}

// ---- WindowManager ----

void WindowManager::Awake() {
  MonoSingleton<WindowManager>::Awake();
  InitAll(*gameObject()->scene());
}

void WindowManager::InitAll(engine::Scene& scene) {
  // Collected first and initialised afterwards, because WindowInit can create objects (the warning
  // dialog builds its parts there) and would change the list being walked. Hidden windows are
  // included, so that their open buttons get wired too.
  std::vector<engine::Ref<WindowUI>> windows;
  for (const auto& o : scene.objects()) {
    if (o->destroyed()) continue;
    for (const auto& c : o->components())
      if (auto* w = dynamic_cast<WindowUI*>(c.get()); w != nullptr && !w->destroyed()) windows.emplace_back(w);
  }
  // The Ref turns up null for a window that an earlier WindowInit destroyed, and it is skipped.
  for (const auto& w : windows)
    if (WindowUI* window = w.get()) window->WindowInit();
}
