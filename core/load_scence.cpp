// The first scene's gates.
#include "core/load_scence.h"

#include <climits>

#include "core/store_platform.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/prefs.h"
#include "engine/time.h"

// Subscribes before Start can show the check or lead to the consent panel, so neither answer
// arrives unheard. Each link is optional: a null one is skipped.
void LoadScence::Awake() {
  if (_fangChenMiFirstOnly != nullptr) {
    _fangChenMiFirstOnly->OnSuccess.Subscribe([this] { OnFangChenMiPass(); }, this);
    _fangChenMiFirstOnly->OnFail.Subscribe(
        [this] {
          if (failNotice != nullptr) failNotice->SetActive(true);
        },
        this);
  }
  if (enterBtn != nullptr) enterBtn->onClick.Subscribe([this] { OnAccecpt(); }, this);
}

void LoadScence::Start() {
  // The flag is static, so another instance in the same process stops here until the state reset
  // clears it.
  if (inited) return;
  inited = true;
  Application::SetRunInBackground(false);
  StorePlatform::Current().StartCrashReporter();
  // A missing key and a stored 0 both lead to the check.
  if (PlayerPrefs::HasKey("fangchenmi") && PlayerPrefs::GetInt("fangchenmi") > 0) {
    OnFangChenMiPass();
  } else if (_fangChenMiFirstOnly != nullptr) {
    _fangChenMiFirstOnly->gameObject()->SetActive(true);
  }
}

// Stored consent loads at once, autoConsent acts as the button press, and otherwise the panel
// waits for enterBtn.
void LoadScence::OnFangChenMiPass() {
  if (PlayerPrefs::HasKey("yinsi") && PlayerPrefs::GetInt("yinsi") > 0) {
    OnLoadScene();
  } else if (autoConsent) {
    OnAccecpt();
  } else if (protical != nullptr) {
    protical->SetActive(true);
  }
}

void LoadScence::OnAccecpt() {
  // Stored so that the next launch passes OnFangChenMiPass without the panel.
  PlayerPrefs::SetInt("yinsi", 1);
  OnLoadScene();
  if (protical != nullptr) protical->SetActive(false);
}

void LoadScence::OnLoadScene() {
  const int count = PlayerPrefs::HasKey("lllllcount") ? PlayerPrefs::GetInt("lllllcount") : 0;
  // A missing key stores 1; at INT_MAX the count stays put, as adding one would overflow a signed
  // int.
  PlayerPrefs::SetInt("lllllcount", count < INT_MAX ? count + 1 : INT_MAX);
  if (loading != nullptr) loading->SetActive(true);
  engine::SceneManager::LoadSceneAsync(scenceName);
}

void LoadScence::Quit() { Application::Quit(); }

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the first scene's once-per-process gates", [] {
  LoadScence::inited = false;
  LoadScence::autoConsent = false;
});
}  // namespace
