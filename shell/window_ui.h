// The window framework: WindowUI with delayed open and close, RootWindowUI, WindowInstance<T>, WindowManager.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/ui.h"

/// A veto on opening or closing: false keeps the window as it is.
using WindosHandler = std::function<bool()>;

/// Moves the object to the last place among its siblings (drawn above them). Only objects under a parent
/// are reordered; one whose parent is hidden while it is shown itself is left in place, so that no
/// component is woken or disabled by the move.
void MoveToLastSibling(engine::SceneObject* object);

/// Base of every window. Open and Close are deferred by their delays, in real seconds so that a paused game
/// (time scale 0) still opens and closes its windows; the deferred calls run in the order they fall due, from
/// the next frame on. A Close cancels the window's opens still pending and an Open its pending closes, so the
/// latest request wins.
class WindowUI : public engine::Component {
 public:
  float delay = 0;       ///< seconds between Open and WindowOpen
  float closeDelay = 0;  ///< seconds between Close and DelayClose
  engine::Event<> beforeDelayCloseAction;  ///< at once when Close is called (closing animations)
  bool setLastSbilingOnOpen = false;
  bool gameObjectActive = true;  ///< the window shows and hides its own object
  bool openSelf = false;         ///< the window is open
  WindosHandler openCondition, closeCondition;
  engine::Ref<engine::Button> exitButton, openButton;
  engine::Event<> OnWindowOpen, OnWindowClose;
  engine::Canvas* thisCanvas = nullptr;

  /// Schedules WindowOpen after delay unless openCondition vetoes.
  void Open();
  virtual void WindowOpen();
  /// Raises beforeDelayCloseAction, then schedules DelayClose after closeDelay.
  void Close();
  /// Unless closeCondition vetoes: clears openSelf, WindowClose, OnWindowClose, hides the object.
  void DelayClose();
  /// Finds the canvas and wires the exit and open buttons (again only once per button).
  virtual void WindowInit();
  virtual void WindowClose() {}
  void SetOpenBtn(engine::Button* button);
  bool OpenSelf() const { return openSelf; }

  void ShowWarning(const std::string& title, const std::string& content);
  void ShowWarning(const std::string& title, const std::string& content, std::function<void()> confirm);
  void ShowWarning(const std::string& title, const std::string& content, std::function<void()> confirm,
                   const std::string& confirmText);
  void ShowWarning(const std::string& title, const std::string& content, std::function<void()> confirm,
                   const std::string& confirmText, std::function<void()> cancel, const std::string& cancelText);

  /// Calls still pending for this window (tests).
  int PendingCalls() const;
  /// Unwires the buttons (they may outlive the window).
  void OnDestroy() override;

 protected:
  WindowUI() = default;

 private:
  engine::Ref<engine::Button> exitWired_;
  engine::Event<>::Token exitToken_ = 0;
  engine::Ref<engine::Button> openWired_;
  engine::Event<>::Token openToken_ = 0;
};

/// A window that fills a list under `root` with pooled rows: each opening first returns the old rows.
class RootWindowUI : public WindowUI {
 public:
  engine::SceneObject* root = nullptr;  ///< parent of the pooled rows
  void WindowOpen() override;
  /// Returns every child of root to the object pool.
  virtual void OpenInit();
};

/// A window type with one shared instance, set by WindowInit.
template <class T>
class WindowInstance : public WindowUI {
 public:
  static inline T* I = nullptr;
  void WindowInit() override {
    (void)kReset_;
    WindowUI::WindowInit();
    I = gameObject()->GetComponent<T>();
  }
  void OnDestroy() override {
    WindowUI::OnDestroy();
    Forget();
  }
  /// A window initialised but never woken gets no OnDestroy: its instance goes with the object all the same.
  ~WindowInstance() override { Forget(); }

 private:
  void Forget() {
    if (I != nullptr && static_cast<WindowUI*>(I) == this) I = nullptr;
  }
  static inline const bool kReset_ =
      engine::RegisterReset(engine::ResetStage::State, "a window's shared instance", [] { I = nullptr; });
};

/// Initialises every window of the scene once, inactive ones included, when its object wakes. Windows made
/// later call WindowInit themselves.
class WindowManager : public MonoSingleton<WindowManager> {
 public:
  void Awake() override;
  /// WindowInit of every window of the scene.
  static void InitAll(engine::Scene& scene);
};

/// Runs the windows' deferred opens and closes; one per scene, made on first use.
class WindowInvoker : public engine::Component {
 public:
  enum class Call { Open, Close };
  static void Schedule(WindowUI* window, Call call, float seconds);
  /// Drops the window's pending calls of one kind.
  static void Cancel(const WindowUI* window, Call call);
  static int Pending(const WindowUI* window);
  void Update() override;

 private:
  struct Entry {
    engine::Ref<WindowUI> window;
    Call call;
    double due;       ///< real seconds
    int64_t frame;    ///< frame it was scheduled in: it runs on a later one
    uint64_t order;   ///< ties of due time run in scheduling order
  };
  static WindowInvoker* Get(engine::Scene* scene);
  std::vector<Entry> entries_;
  uint64_t nextOrder_ = 0;
};
