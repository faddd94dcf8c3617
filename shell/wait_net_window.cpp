// The waiting panel: shown with a text, closed with its callback, or failing after a time-out.
#include "shell/wait_net_window.h"

#include "engine/ui_build.h"
#include "shell/warning_window.h"

namespace ui = engine::ui;

WaitNetWindow* WaitNetWindow::Instance() {
  if (WaitNetWindow* w = obj.get()) return w;
  // A waiting panel of its own, above every other canvas. It lives as long as the scene it was made in;
  // the next use after a scene change makes a new one.
  engine::Canvas* canvas = ui::MakeCanvas("WaitNetCanvas", 300);
  auto* w = canvas->gameObject()->AddComponent<WaitNetWindow>();
  obj = w;
  return w;
}

void WaitNetWindow::Awake() {
  if (!obj) obj = this;
  if (root == nullptr) {
    engine::Image* dim = ui::MakePanel(gameObject(), "Root", {0, 0, 0, 0}, Color(0, 0, 0, 0.6f));
    ui::Fill(dim->gameObject());
    root = dim->gameObject();
    if (content == nullptr) content = ui::MakeText(root, "Content", {60, 590, 600, 100}, "", 32);
    root->SetActive(false);
  }
}

void WaitNetWindow::Show(const std::string& s, std::function<void()> callback) {
  closeCallback = std::move(callback);
  if (content) content->text = s;
  if (root) root->SetActive(true);
}

void WaitNetWindow::Close() {
  std::function<void()> callback = std::move(closeCallback);
  closeCallback = nullptr;
  if (root) root->SetActive(false);
  if (callback) callback();
}

void WaitNetWindow::StopWait() {
  StopCoroutine(delay_);
  delay_ = {};
  Close();
}

void WaitNetWindow::WaitNet(float delay, const std::string& fail) {
  faileContent = fail;
  StopCoroutine(delay_);
  if (root) root->SetActive(true);
  if (content) content->text = "等待响应";
  delay_ = StartCoroutine(DelayAfter(delay));
}

engine::Routine WaitNetWindow::DelayAfter(float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  delay_ = {};
  Delay();
}

void WaitNetWindow::Delay() {
  Close();
  faileContent.clear();
  WarningWindow::Get()->Show("提示", "网络错误, 请重试");
}
