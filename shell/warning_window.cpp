// The warning dialog and its queue, the confirm box and the message box.
#include "shell/warning_window.h"

#include "core/game_object_pool.h"
#include "core/game_saver.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/ui_build.h"
#include "shell/sound_manager.h"

namespace ui = engine::ui;

namespace {
// Shared by the dialog and the confirm box. The cancel buttons are given kCancel, while the
// confirm buttons keep the default colour of MakeButton.
const Color kDim = Color(0, 0, 0, 0.55f);
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kCancel = Color::FromBytes(0x74, 0x7D, 0x8C);
}  // namespace

// ---- WarningWindow ----

WarningWindow* WarningWindow::Get() {
  if (I != nullptr && !I->destroyed()) return I;
  engine::Canvas* canvas = ui::MakeCanvas("WarningCanvas", 200);
  engine::SceneObject* o = engine::CreateObject("WarningWindow", canvas->gameObject());
  ui::Fill(o);
  auto* w = o->AddComponent<WarningWindow>();
  // WindowInit builds the parts and sets I, so the next Get finds this window instead of making a
  // second canvas.
  w->WindowInit();
  return w;
}

// Runs from Awake, WindowInit and the plain Show, so it has to be repeatable: a part is made only
// while its pointer is null, and parts wired beforehand are kept.
void WarningWindow::Build() {
  engine::SceneObject* self = gameObject();
  if (root == nullptr) {
    root = ui::MakePanel(self, "Root", {0, 0, 0, 0}, kDim)->gameObject();
    ui::Fill(root);
    root->SetActive(false);
  }
  // rect stands for the whole panel: when it is set, no title, text or buttons are made here.
  if (rect == nullptr) {
    engine::SceneObject* panel = ui::MakePanel(root, "Panel", {60, 380, 600, 520}, kPanel)->gameObject();
    if (title == nullptr) title = ui::MakeText(panel, "Title", {20, 20, 560, 60}, "", 34);
    engine::SceneObject* body = ui::MakeObject(panel, "Body", {20, 100, 560, 290});
    rect = body->GetComponent<engine::RectTransform>();
    if (content == nullptr) {
      content = ui::MakeText(body, "Content", {0, 0, 560, 290}, "", 28);
      ui::Fill(content->gameObject());
    }
    // The two buttons share a row of the 600 wide panel: cancel covers 30 to 280 and confirm 320
    // to 570, which leaves 30 at each side and 40 between them.
    if (cancelBtn == nullptr) cancelBtn = ui::MakeButton(panel, "Cancel", {30, 410, 250, 86}, "取消", kCancel);
    if (comfirmBtn == nullptr) comfirmBtn = ui::MakeButton(panel, "Confirm", {320, 410, 250, 86}, "确认");
  }
  if (comfirmText == nullptr && comfirmBtn != nullptr) comfirmText = comfirmBtn->gameObject()->GetComponentInChildren<engine::Text>();
  if (cancelText == nullptr && cancelBtn != nullptr) cancelText = cancelBtn->gameObject()->GetComponentInChildren<engine::Text>();
  // Without this flag each Build would subscribe again and one press would call the handler
  // several times.
  if (!wired_) {
    wired_ = true;
    if (comfirmBtn) comfirmBtn->onClick.Subscribe([this] { OnConfirmBtn(); }, this);
    if (cancelBtn) cancelBtn->onClick.Subscribe([this] { OnCancelBtn(); }, this);
  }
}

void WarningWindow::Awake() {
  showen = false;
  Build();
}

void WarningWindow::OnDestroy() {
  WindowUI::OnDestroy();
  // A newer dialog may have registered itself meanwhile; only the registered one may clear the
  // pointer.
  if (I == this) I = nullptr;
}

WarningWindow::~WarningWindow() {
  // Initialised but never woken, it gets no OnDestroy.
  if (I == this) I = nullptr;
}

void WarningWindow::WindowInit() {
  Build();
  WindowUI::WindowInit();
  I = this;
}

// Brings the dialog back to its simplest form: default confirm label, no cancel button, no
// actions, buttons ready for a press. The longer Show forms add their parts after it. The cancel
// label is not reset, because the one form that shows that button also sets its text.
void WarningWindow::Init() {
  Open();
  root->SetActive(true);
  if (rect) rect->gameObject()->SetActive(true);
  if (comfirmText) comfirmText->text = "确认";
  if (cancelBtn) cancelBtn->gameObject()->SetActive(false);
  OnConfirm = nullptr;
  OnCancel = nullptr;
  answered_ = false;
}

// Does not look at showen: it overwrites the dialog on screen, and Init drops that dialog's
// actions without running them.
void WarningWindow::Show(const std::string& t, const std::string& c) {
  Build();
  Debug::Log("显示");
  Debug::Log("显示inited" + std::string(showen ? "True" : "False") + " " + gameObject()->name() + " " +
             (gameObject()->activeInHierarchy() ? "True" : "False"));
  Init();
  if (title) title->text = t;
  if (content) content->text = c;
  // The body's layout is fixed in code: nothing to rebuild.
  showen = true;
}

void WarningWindow::Show(const std::string& t, const std::string& c, std::function<void()> confirm) {
  if (showen) {
    // The waiting call holds its own copies of the texts and the action, since the caller's
    // references may be gone by the time it runs.
    lines.push_back([this, t, c, confirm] { Show(t, c, confirm); });
    return;
  }
  Show(t, c);
  // Set after the plain Show, whose Init clears both actions.
  OnConfirm = std::move(confirm);
}

void WarningWindow::Show(const std::string& t, const std::string& c, std::function<void()> confirm,
                         const std::string& confirmText) {
  // The test is repeated in each form, so that the whole request is queued. Left to the shorter
  // form, it would queue the dialog without its button text, and the line below would relabel the
  // dialog now on screen.
  if (showen) {
    lines.push_back([this, t, c, confirm, confirmText] { Show(t, c, confirm, confirmText); });
    return;
  }
  Show(t, c, std::move(confirm));
  if (comfirmText) comfirmText->text = confirmText;
}

void WarningWindow::Show(const std::string& t, const std::string& c, std::function<void()> confirm,
                         const std::string& confirmText, std::function<void()> cancel, const std::string& cancelText_) {
  if (showen) {
    lines.push_back([this, t, c, confirm, confirmText, cancel, cancelText_] {
      Show(t, c, confirm, confirmText, cancel, cancelText_);
    });
    return;
  }
  // Each form builds on the next shorter one, down to Init, which hides the cancel button; hence
  // the button, its action and its label follow afterwards.
  Show(t, c, std::move(confirm), confirmText);
  if (cancelBtn) cancelBtn->gameObject()->SetActive(true);
  OnCancel = std::move(cancel);
  if (cancelText) cancelText->text = cancelText_;
}

void WarningWindow::OnConfirmBtn() {
  // The buttons stay live until the delayed close: a second press must neither run the action again nor
  // schedule a second close that would take down the next dialog of the queue.
  if (answered_) return;
  answered_ = true;
  Close();
  // The action is read after Close, which relies on WindowClose running later and not inside
  // Close: WindowClose can show the next queued dialog and so replace OnConfirm. Both members are
  // emptied before the action runs, so that anything it sets for a new dialog survives.
  std::function<void()> action = std::move(OnConfirm);
  OnConfirm = nullptr;
  OnCancel = nullptr;
  if (action) action();
}

// Mirrors OnConfirmBtn with the other action; the confirm action is dropped unrun. Without a
// cancel action the press just closes.
void WarningWindow::OnCancelBtn() {
  if (answered_) return;
  answered_ = true;
  Close();
  std::function<void()> action = std::move(OnCancel);
  OnConfirm = nullptr;
  OnCancel = nullptr;
  if (action) action();
}

void WarningWindow::WindowClose() {
  // Must come before next(): a queued call that still found showen set would put itself back into
  // lines.
  showen = false;
  if (!lines.empty()) {
    // Taken out of the queue before it runs, because the call may itself add to lines. One dialog
    // leaves per close: with B and C waiting behind A, closing A shows B, and closing B shows C.
    std::function<void()> next = std::move(lines.front());
    lines.erase(lines.begin());
    next();
  }
}

// ---- WarningUI ----

void WarningUI::Build() {
  engine::SceneObject* self = gameObject();
  // One missing part is enough to make the dimmed background and a panel; parts already wired stay
  // where they are. An own canvas gets order 210, above the shared dialog's 200 and below the
  // waiting panel's 300.
  if (title == nullptr || enter == nullptr || cancel == nullptr) {
    // Made on its own (game code asked before the scene had one): it brings its own canvas.
    if (engine::Canvas::Find(self) == nullptr) self->AddComponent<engine::Canvas>()->sortingOrder = 210;
    if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
    engine::SceneObject* dim = ui::MakePanel(self, "Dim", {0, 0, 0, 0}, kDim)->gameObject();
    ui::Fill(dim);
    engine::SceneObject* panel = ui::MakePanel(self, "Panel", {80, 480, 560, 320}, kPanel)->gameObject();
    if (title == nullptr) title = ui::MakeText(panel, "Title", {20, 20, 520, 170}, "", 30);
    if (cancel == nullptr) cancel = ui::MakeButton(panel, "Cancel", {30, 210, 230, 86}, "取消", kCancel);
    if (enter == nullptr) enter = ui::MakeButton(panel, "Enter", {300, 210, 230, 86}, "确认");
  }
  if (!wired_) {
    wired_ = true;
    enter->onClick.Subscribe([this] { OnClick(); }, this);
    // Cancel only hides: the stored action is not run.
    cancel->onClick.Subscribe([this] { Hide(); }, this);
  }
}

void WarningUI::Awake() {
  MonoSingleton<WarningUI>::Awake();
  // Only the registered box listens for the end of the load; a duplicate fails the comparison and
  // stays unsubscribed.
  if (GameSaver* saver = GameSaver::InstanceIfAny(); saver != nullptr && InstanceIfAny() == this)
    saver->OnLoadDone.Subscribe(LoadDonePhase::NoticeClosed, [this] { Hide(); }, this);
  Build();
  gameObject()->SetActive(false);
}

void WarningUI::OnDestroy() {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnLoadDone.UnsubscribeOwner(this);
}

// The subscription captures this, so it must not outlive the box. Repeated here for a box
// destroyed without OnDestroy.
WarningUI::~WarningUI() {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnLoadDone.UnsubscribeOwner(this);
}

// There is no queue here: a second Show replaces the title and the action, and the earlier action
// never runs.
void WarningUI::Show(std::function<void()> a, const std::string& t) {
  Build();
  MoveToLastSibling(gameObject());
  title->text = t;
  action = std::move(a);
  gameObject()->SetActive(true);
}

void WarningUI::OnClick() {
  std::function<void()> run = std::move(action);
  action = nullptr;
  // Hidden before the action runs, so that a box shown by the action stays up.
  Hide();
  if (run) run();
}

void WarningUI::Hide() { gameObject()->SetActive(false); }

// ---- MessageBox ----

void MessageBox::Awake() {
  if (button) button->onClick.Subscribe([this] { OnClick(); }, this);
}

void MessageBox::Show(const std::string& message) {
  // Without a sound manager the message still appears, silently.
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayReward();
  if (msg) msg->text = message;
}

void MessageBox::OnClick() { GameObjectPool::Instance()->Collect(gameObject()); }

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the shared dialog", [] {
  WarningWindow::I = nullptr;
});
}  // namespace
