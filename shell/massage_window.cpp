// Toasts: the toast window and its lists, the toast's fade and return to the pool, the tutorial tip box.
#include "shell/massage_window.h"

#include <algorithm>

#include "core/game_object_pool.h"
#include "engine/process_state.h"
#include "engine/tween.h"
#include "engine/ui_build.h"
#include "shell/shell_notices.h"
#include "shell/sound_manager.h"
#include "shell/warning_window.h"
#include "shell/window_ui.h"

namespace ui = engine::ui;

namespace {
// Toasts and tip boxes are pooled copies of their templates.
const bool kToastCopy = ComponentCopy::Register<MassageUI>([](const MassageUI& from, MassageUI& to, const CloneMap& map) {
  // map turns a pointer into the template into its counterpart in the copy. The tween is not
  // carried over, since its closure holds the graphics of one particular toast; Awake builds one
  // for each copy.
  to.massageText = map(from.massageText);
  to.delaySecond = from.delaySecond;
});
// voice is left out as well: a copy without one adds its own audio source in Awake.
const bool kTipCopy = ComponentCopy::Register<TeachTipBox>([](const TeachTipBox& from, TeachTipBox& to, const CloneMap& map) {
  to.titleText = map(from.titleText);
  to.contentText = map(from.contentText);
  to.skip = map(from.skip);
});

constexpr float kToastSpacing = 6;
}  // namespace

// ---- MassageUI ----

void MassageUI::Awake() {
  if (massageText == nullptr) massageText = gameObject()->GetComponentInChildren<engine::Text>();
  if (anim == nullptr) {
    // Fades every graphic of the toast from its own alpha to 0 (a background keeps its translucency).
    std::vector<std::pair<engine::Graphic*, float>> graphics;
    // An explicit stack walks the toast and all its descendants, so the background and the text
    // fade together.
    std::vector<engine::SceneObject*> stack{gameObject()};
    while (!stack.empty()) {
      engine::SceneObject* o = stack.back();
      stack.pop_back();
      for (const auto& c : o->components())
        if (auto* g = dynamic_cast<engine::Graphic*>(c.get())) graphics.emplace_back(g, g->color.a);
      for (engine::SceneObject* ch : o->children()) stack.push_back(ch);
    }
    auto* fade = gameObject()->AddComponent<engine::CallbackTween>();
    // p runs from 0 to 1 and scales the alpha noted at wake, not the current one: a background of
    // 0.72 stands at 0.36 halfway. Reuse therefore never makes a toast fainter.
    fade->apply = [graphics](float p) {
      for (const auto& [g, alpha] : graphics) g->color.a = alpha * (1 - p);
    };
    // WaitAndFade restarts the tween by this id, so the two strings must stay equal.
    fade->id = "1";
    fade->duration = 0.5f;
    fade->realTime = true;
    fade->ease = engine::Ease::Linear;
    anim = fade;
  }
  anim->onComplete.Subscribe([this] { OnFadeOut(); }, this);
}

void MassageUI::OnShow(const std::string& text) {
  onShow.Invoke();
  if (anim) anim->Rewind();  // a toast from the pool starts fully visible again
  if (massageText) {
    massageText->text = text;
    massageText->color.a = 1;
  }
  // Cancels the wait of an earlier show; otherwise its timer would fade the new text too soon.
  StopCoroutine(waiting_);
  waiting_ = StartCoroutine(WaitAndFade());
}

engine::Routine MassageUI::WaitAndFade() {
  // Real time: toasts still fade while the game is paused.
  co_await engine::WaitForSecondsRealtime(delaySecond);
  engine::RestartTweensById(gameObject(), "1");
}

// Runs when the fade completes. The parent is read before collecting, because the pool may move
// the toast elsewhere, and restacking that parent closes the gap the toast leaves.
void MassageUI::OnFadeOut() {
  engine::SceneObject* parent = gameObject()->parent();
  GameObjectPool::Instance()->Collect(gameObject());
  if (parent != nullptr) ui::StackVertical(parent, kToastSpacing);
}

// ---- TeachTipBox ----

void TeachTipBox::Awake() {
  if (voice == nullptr) voice = gameObject()->AddComponent<engine::audio::AudioSource>();
  // A tip has no timer: it stays until this button is pressed or ShowTeachTip replaces it.
  if (skip) skip->onClick.Subscribe([this] { GameObjectPool::Instance()->Collect(gameObject()); }, this);
}

// The texts are set before the sound checks, so a tip still reads correctly without a sound
// manager or a clip for its id.
void TeachTipBox::ShowTip(const std::string& title, const std::string& content, const std::string& teachClipId) {
  if (titleText) titleText->text = title;
  if (contentText) contentText->text = content;
  SoundManager* sound = SoundManager::InstanceIfAny();
  if (voice == nullptr || sound == nullptr) return;
  // Sampled once per tip: with sound off the clip still plays, at volume 0.
  voice->SetVolume(sound->isSoundOff() ? 0.0f : 1.0f);
  if (auto clip = sound->GetAudio(teachClipId)) {
    voice->clip = clip;
    voice->loop = false;
    voice->Play();
  }
}

// ---- MassageWindow ----

void MassageWindow::Build() {
  // Every show method that makes toasts or tips calls this first, so it must be cheap and
  // repeatable. It returns at once when all six parts exist, and otherwise makes just the null
  // ones, keeping those already wired.
  engine::SceneObject* self = gameObject();
  if (msgText != nullptr && root != nullptr && msgTextUp != nullptr && upRoot != nullptr && tipTemplate != nullptr &&
      tipRoot != nullptr)
    return;
  // Made on its own (a toast posted before the scene had a window): it brings its own canvas.
  if (engine::Canvas::Find(self) == nullptr) self->AddComponent<engine::Canvas>()->sortingOrder = 150;
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
  auto makeToast = [self](const std::string& name, Color background, Color textColor) {
    engine::Image* bg = ui::MakePanel(self, name, {0, 0, 600, 64}, background);
    bg->gameObject()->SetActive(false);  // a template is never shown nor woken itself
    // A toast only tells: the taps reach the buttons under it.
    bg->raycastTarget = false;
    engine::Text* t = ui::MakeText(bg->gameObject(), "Text", {0, 0, 600, 64}, "", 28, textColor);
    t->raycastTarget = false;
    ui::Fill(t->gameObject(), 12, 0, 12, 0);
    auto* toast = bg->gameObject()->AddComponent<MassageUI>();
    toast->massageText = t;
    return bg->gameObject();
  };
  if (root == nullptr) root = ui::MakeObject(self, "MsgRoot", {60, 760, 600, 400});
  if (upRoot == nullptr) upRoot = ui::MakeObject(self, "UpRoot", {60, 150, 600, 260});
  if (tipRoot == nullptr) tipRoot = ui::MakeObject(self, "TipRoot", {20, 930, 680, 300});
  if (msgText == nullptr) msgText = makeToast("MsgText", Color(0, 0, 0, 0.72f), Color::white());
  if (msgTextUp == nullptr) msgTextUp = makeToast("MsgTextUp", Color::FromBytes(0x22, 0x3A, 0x5E, 0xE0), Color::FromBytes(0xF9, 0xCA, 0x24));
  if (tipTemplate == nullptr) {
    engine::Image* panel = ui::MakePanel(self, "TeachTip", {0, 0, 680, 300}, Color::FromBytes(0x2F, 0x35, 0x42, 0xF0));
    engine::SceneObject* p = panel->gameObject();
    // Switched off before the box is added, so that the template's Awake does not run and give it
    // a voice and a skip handler of its own.
    p->SetActive(false);
    auto* box = p->AddComponent<TeachTipBox>();
    box->titleText = ui::MakeText(p, "Title", {20, 14, 640, 50}, "", 30, Color::FromBytes(0xF9, 0xCA, 0x24));
    box->contentText = ui::MakeText(p, "Content", {20, 70, 640, 150}, "", 26);
    box->skip = ui::MakeButton(p, "Skip", {500, 226, 160, 60}, "跳过", Color::FromBytes(0x74, 0x7D, 0x8C), 24);
    tipTemplate = p;
  }
}

namespace {

// A refused press: the button shakes (unless its window shakes it already) and a toast says why.
void SayRefusal(engine::Button& b) {
  if (b.onRefused.Empty())
    if (engine::PunchScaleTween* t = engine::PunchScale(b.gameObject(), {1, 1}, {0.15f, 0.15f}, 0.4f)) t->realTime = true;
  if (MassageWindow* w = MassageWindow::InstanceIfAny()) w->ShowMessage(b.refusal);
}

}  // namespace

void MassageWindow::Awake() {
  MonoSingleton<MassageWindow>::Awake();
  engine::Button::refusedFeedback = &SayRefusal;
  Build();
}

void MassageWindow::Update() {
  // Copies: a shown toast may post further ones, which then wait for the next frame.
  std::vector<std::string> mine;
  // The swap empties the member before anything is shown, so a post made meanwhile goes into a
  // fresh vector instead of reallocating the one being walked.
  mine.swap(msgs);
  std::vector<std::string> shared;
  shared.swap(msg);
  // The window's own messages come before those of the class-wide list, each list in posting
  // order.
  for (const std::string& m : mine) ShowMessage(m);
  for (const std::string& m : shared) ShowMessage(m);
}

engine::SceneObject* MassageWindow::Toast(engine::SceneObject* templ, engine::SceneObject* parent, const std::string& text) {
  GameObjectPool* pool = GameObjectPool::Instance();
  std::vector<engine::SceneObject*> shown;
  for (engine::SceneObject* c : parent->children())
    if (!c->destroyed() && c->activeSelf() && c->GetComponent<MassageUI>() != nullptr) shown.push_back(c);
  // A text already on screen is not stacked again: that toast is shown anew, as the newest.
  engine::SceneObject* o = nullptr;
  for (engine::SceneObject* c : shown)
    if (const MassageUI* t = c->GetComponent<MassageUI>(); t->massageText != nullptr && t->massageText->text == text) o = c;
  if (o == nullptr) {
    // The stack holds what its place holds: the oldest toasts give way to a new one.
    const float place = engine::CanvasRectOf(parent).h;
    const float each = engine::CanvasRectOf(templ).h + kToastSpacing;
    const size_t fits = std::max<size_t>(1, static_cast<size_t>((place + kToastSpacing) / std::max(each, 1.0f)));
    for (size_t i = 0; i + fits <= shown.size(); ++i) pool->Collect(shown[i]);
    o = pool->Create(templ, parent);
  }
  if (o == nullptr) return nullptr;
  if (auto* toast = o->GetComponent<MassageUI>()) toast->OnShow(text);
  MoveToLastSibling(o);
  ui::StackVertical(parent, kToastSpacing);
  return o;
}

void MassageWindow::ShowMessage(const std::string& text) {
  Build();
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayMassage();
  Toast(msgText, root, text);
}

// Differs from ShowMessage in its template, its root and its sound; the two stacks are laid out
// independently.
void MassageWindow::ShowMessageUp(const std::string& text) {
  Build();
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayTip();
  Toast(msgTextUp, upRoot, text);
}

void MassageWindow::ShowMessageBox(const std::string& text) { WarningWindow::Get()->Show("提示", text); }

// Shows one tip at a time: the previous one goes back to the pool before the next is created. The
// destroyed check covers a tip that was removed while currentTip still pointed to it.
void MassageWindow::ShowTeachTip(const std::string& title, const std::string& content, const std::string& teachClipId) {
  Build();
  GameObjectPool* pool = GameObjectPool::Instance();
  if (currentTip != nullptr && !currentTip->destroyed()) pool->Collect(currentTip);
  currentTip = pool->Create(tipTemplate, tipRoot);
  if (currentTip == nullptr) return;
  // Searches by the TeachTipView base rather than TeachTipBox, so a wired template may bring
  // another view. The first one found gets the tip.
  for (const auto& c : currentTip->components())
    if (auto* view = dynamic_cast<TeachTipView*>(c.get())) {
      view->ShowTip(title, content, teachClipId);
      break;
    }
}

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the class-wide toast list", [] {
  MassageWindow::msg.clear();
});
// Every front end that links the toast window tells the player through the shell.
const bool kNotices = notice::SetDefault(&shell::Notices());
}  // namespace
