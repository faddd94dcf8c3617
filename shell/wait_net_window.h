// The waiting panel shown while something slow runs (reading a cloud save), with an optional time-out.
#pragma once

#include <functional>
#include <string>

#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

class WaitNetWindow : public engine::Component {
 public:
  static inline engine::Ref<WaitNetWindow> obj;  ///< the one instance
  engine::Text* content = nullptr;
  engine::SceneObject* root = nullptr;
  std::function<void()> closeCallback;
  std::string faileContent;

  /// The instance; made on a canvas of its own on first use.
  static WaitNetWindow* Instance();

  void Awake() override;
  void Show(const std::string& s, std::function<void()> closeCallback);
  /// Runs the stored callback (once), hides the panel.
  void Close();
  /// Close, and the pending time-out is dropped.
  void StopWait();
  /// Shows "等待响应" and, unless stopped first, fails after delay real seconds.
  void WaitNet(float delay, const std::string& faileContent);
  /// The time-out: Close, then the network error dialog.
  void Delay();

 private:
  engine::Routine DelayAfter(float seconds);
  engine::RoutineHandle delay_;
};
