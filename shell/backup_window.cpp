// The backup list window: rows from the pool, the confirmed restore, the cloud download; the file-list screen.
#include "shell/backup_window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "core/backups.h"
#include "core/data_manager.h"
#include "core/game_object_pool.h"
#include "engine/datetime.h"
#include "engine/log.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/ui_build.h"
#include "shell/wait_net_window.h"
#include "shell/warning_window.h"

namespace ui = engine::ui;

namespace {

// Lists backups in a window of pooled rows, restores one after a confirmation, and downloads cloud
// saves into the same list. GetBackUpFiles refills the rows, ScrollRows moves firstRow, and
// LayoutRows turns that into which rows are active and where they stand. A cloud read runs as a
// coroutine and ends by refilling the list. The file-list screen works separately: its loader
// clears most preferences, then makes a row for each file. Both kinds of row are copied from
// templates, with the copiers here carrying their fields over.
const bool kFileButtonCopy =
    ComponentCopy::Register<FileButton>([](const FileButton& from, FileButton& to, const CloneMap& map) {
      // The map turns a pointer into the template's objects into one into the clone's, so a clone
      // drives its own button. The wired flag is not copied, because each clone must subscribe for
      // itself.
      to.button = map(from.button);
      to.text = map(from.text);
      to.path = from.path;
    });

const bool kSaveFileButtonCopy =
    ComponentCopy::Register<SaveFileButton>([](const SaveFileButton& from, SaveFileButton& to, const CloneMap& map) {
      to.filename = map(from.filename);
      to.savename = from.savename;
      to.scencename = from.scencename;
      to.isDoubleDelay = from.isDoubleDelay;
    });

const Color kDim = Color(0, 0, 0, 0.55f);
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kCloud = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kClose = Color::FromBytes(0x8A, 0x3B, 0x3B);
constexpr float kListHeight = 840;

/// Drags or wheels the backup rows by whole rows, so that no row stands half outside the list.
class BackupRowsScroll : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<BackupWindow> window;
  float dragged = 0;  ///< canvas units dragged since the last whole row

  bool HandlesPointer() const override { return isActiveAndEnabled(); }
  bool WantsDrag() const override { return true; }
  bool WantsScroll() const override { return true; }
  void OnBeginDrag(engine::PointerEventData&) override { dragged = 0; }
  void OnDrag(engine::PointerEventData& e) override {
    BackupWindow* w = window.get();
    if (w == nullptr) return;
    const engine::Canvas* c = engine::Canvas::Find(gameObject());
    // Pointer movement is divided by the canvas scale to match the row sizes: at scale 2, a move
    // of 100 counts as 50 units.
    dragged += e.delta.y / (c != nullptr ? c->scaleFactor() : 1.0f);
    const float step = BackupWindow::kRowHeight + BackupWindow::kRowSpacing;
    // The cast rounds toward zero, so both directions need a full step. If a step were 100,
    // dragging 250 would move two rows and carry 50 over to the next event.
    const int rowsMoved = static_cast<int>(dragged / step);
    if (rowsMoved == 0) return;
    dragged -= static_cast<float>(rowsMoved) * step;
    w->ScrollRows(-rowsMoved);  // dragging down brings earlier rows into view
  }
  void OnScroll(engine::PointerEventData& e) override {
    // One event moves one row, however large its delta.
    if (BackupWindow* w = window.get()) w->ScrollRows(e.scrollDelta > 0 ? -1 : 1);
  }
};

const char* kRestoreQuestion = "确定回档吗，请检查文件时间";

}  // namespace

// ---- FileButton ----

void FileButton::Show(const std::string& title, const std::string& p) {
  // A row may be shown again for another file, so the flag keeps it to one subscription; otherwise
  // one click would ask several times.
  if (!wired_ && button != nullptr) {
    wired_ = true;
    button->onClick.Subscribe([this] { OnClick(); }, this);
  }
  if (text != nullptr) text->text = title;
  path = p;
}

void FileButton::OnClick() {
  // The path is copied into the callback, so the answer still applies to the chosen file if the
  // row is refilled while the question is open.
  WarningUI::Instance()->Show([chosen = path] { BackupFiles::Restore(chosen); }, kRestoreQuestion);
}

void FileButton::OnDestroy() {
  // The button can be gone before its row. If it is still there, the handler must be removed
  // because it captures this.
  if (button != nullptr && !button->destroyed()) button->onClick.UnsubscribeOwner(this);
}

// ---- BackupWindow ----

void BackupWindow::Build() {
  // Both WindowInit and GetBackUpFiles call this, so an existing panel means the work is done.
  if (panel != nullptr) return;
  engine::SceneObject* self = gameObject();
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
  panel = ui::MakeObject(self, "Panel", {0, 0, 0, 0});
  ui::Fill(panel);
  ui::Fill(ui::MakePanel(panel, "Dim", {}, kDim)->gameObject());
  engine::SceneObject* box = ui::MakePanel(panel, "Box", {30, 110, 660, 1060}, kPanel)->gameObject();
  ui::MakeText(box, "Title", {20, 16, 480, 64}, "备份存档", 34, Color::white(), engine::TextAnchor::MiddleLeft);
  exitButton = ui::MakeButton(box, "Close", {520, 16, 120, 64}, "关闭", kClose, 26);

  engine::SceneObject* list = ui::MakePanel(box, "List", {20, 96, 620, kListHeight}, Color::clear())->gameObject();
  list->AddComponent<BackupRowsScroll>()->window = this;
  fileButtonRoot = ui::MakeObject(list, "Rows", {0, 0, 620, kListHeight});
  emptyText = ui::MakeText(list, "Empty", {0, 0, 620, 80}, "没有可恢复的备份", 26, Color(1, 1, 1, 0.6f));
  cloudButton = ui::MakeButton(box, "ReadCloud", {20, 956, 620, 84}, "读取云存档", kCloud, 30);

  // The row template: a hidden child of the window, copied by the pool.
  engine::Button* row = ui::MakeButton(box, "FileButton", {0, 0, 620, kRowHeight}, "", kRow);
  auto* fb = row->gameObject()->AddComponent<FileButton>();
  fb->button = row;
  fb->text = ui::MakeText(row->gameObject(), "Text", {16, 0, 588, kRowHeight}, "", 26, Color::white(),
                          engine::TextAnchor::MiddleLeft);
  fileButton = row->gameObject();
  // The template stays hidden; LayoutRows switches on the copies that are in view.
  fileButton->SetActive(false);
}

void BackupWindow::Awake() {
  // Made after the window manager initialised the scene's windows, it initialises itself.
  if (panel == nullptr) WindowInit();
}

void BackupWindow::WindowInit() {
  // Must come first: the lines below use the panel and the cloud button without checking them.
  Build();
  gameObjectActive = false;  // the object stays active; the panel shows and hides
  // A window already marked open keeps its panel visible.
  if (!openSelf) panel->SetActive(false);
  WindowInstance<BackupWindow>::WindowInit();
  // Guards against a repeated initialisation subscribing the button twice.
  if (!wired_) {
    wired_ = true;
    cloudButton->onClick.Subscribe([this] { ReadCloudSave(); }, this);
  }
}

void BackupWindow::WindowOpen() {
  if (panel != nullptr) panel->SetActive(true);
  WindowInstance<BackupWindow>::WindowOpen();
}

void BackupWindow::WindowClose() {
  const bool wasShown = panel != nullptr && panel->activeSelf();
  if (panel != nullptr) panel->SetActive(false);
  // Closed after a start that could not read its save, the world behind is empty: the player is told why
  // and what the next start does.
  DataManager* manager = DataManager::InstanceIfAny();
  if (wasShown && manager != nullptr && manager->loadFailed)
    WarningWindow::Get()->Show("提示", manager->StartFailureNotice());
}

void BackupWindow::OnDestroy() {
  if (cloudButton != nullptr && !cloudButton->destroyed()) cloudButton->onClick.UnsubscribeOwner(this);
  WindowInstance<BackupWindow>::OnDestroy();
}

void BackupWindow::ShowBackups() {
  if (panel == nullptr) WindowInit();
  // The list is refilled before opening, so the window appears with the current files.
  GetBackUpFiles();
  Open();
}

void BackupWindow::GetBackUpFiles() {
  Build();
  GameObjectPool* pool = GameObjectPool::Instance();
  // The old rows are handed back before new ones are requested, and their references are cleared
  // so the layout does not touch rows the pool now holds.
  pool->CollectChildren(fileButtonRoot);
  rows.clear();
  firstRow = 0;
  for (const BackupEntry& entry : BackupFiles::List()) {
    engine::SceneObject* o = pool->Create(fileButton, fileButtonRoot);
    FileButton* row = o != nullptr ? o->GetComponent<FileButton>() : nullptr;
    // An entry for which no usable row could be made is left out of the list.
    if (row == nullptr) continue;
    row->Show(entry.title, entry.path);
    rows.emplace_back(row);
  }
  LayoutRows();
}

int BackupWindow::RowsInView() const {
  // A column of n rows has n - 1 gaps, so one spacing is added to the height before dividing. If
  // rows were 100 high with gaps of 48, (840 + 48) / 148 would give 6, where 840 / 148 would give
  // 5. At least one row is reported.
  return std::max(1, static_cast<int>((kListHeight + kRowSpacing) / (kRowHeight + kRowSpacing)));
}

void BackupWindow::ScrollRows(int delta) {
  // The last allowed first row still fills the view: with ten rows and six in view it is 4, so
  // moving from 3 by 5 stops at 4. A list that fits gives 0 and cannot scroll.
  const int last = std::max(0, static_cast<int>(rows.size()) - RowsInView());
  firstRow = std::clamp(firstRow + delta, 0, last);
  LayoutRows();
}

void BackupWindow::LayoutRows() {
  const int shown = RowsInView();
  int live = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    FileButton* row = rows[i].get();
    // A row that no longer exists is passed over but keeps its index, so the others hold their
    // places.
    if (row == nullptr) continue;
    ++live;
    // With firstRow at 3, row 5 gets place 2 and row 2 gets -1, which hides it.
    const int place = static_cast<int>(i) - firstRow;
    const bool inView = place >= 0 && place < shown;
    row->gameObject()->SetActive(inView);
    if (inView)
      ui::Place(row->gameObject(), {0, static_cast<float>(place) * (kRowHeight + kRowSpacing), 620, kRowHeight});
  }
  // Rows scrolled out of view count as live too, so the message appears only when no row is left.
  if (emptyText != nullptr) emptyText->gameObject()->SetActive(live == 0);
}

void BackupWindow::ReadCloudSave() {
  // Ignores presses while a read is running. Both exits of ReadCloudRoutine clear the flag, and a
  // new exit must do the same.
  if (readingCloud) return;
  readingCloud = true;
  StartCoroutine(ReadCloudRoutine());
}

engine::Routine BackupWindow::ReadCloudRoutine() {
  std::string error;
  std::optional<std::vector<CloudSaveSlot>> saves = Cloud().ListSaves(&error);
  co_await engine::NextFrame();  // the platform's answer
  // No value means the listing failed; an empty list is a valid answer, handled in
  // RefreshSaveFiles.
  if (!saves) {
    Debug::LogError("读取云存档失败: " + error);
    WarningWindow::Get()->Show("提示", "读取云存档失败");
    readingCloud = false;
    co_return;
  }
  co_await RefreshSaveFiles(std::move(*saves));
  readingCloud = false;
}

// Takes the list by value so the coroutine owns it while suspended during downloads.
engine::Routine BackupWindow::RefreshSaveFiles(std::vector<CloudSaveSlot> saves) {
  WaitNetWindow::Instance()->Show("读取云存档中", nullptr);
  if (saves.empty()) {
    WarningWindow::Get()->Show("提示", "无云端存档");
    WaitNetWindow::Instance()->StopWait();
    co_return;
  }
  // Reached only with a non-empty list, so a failed or empty listing does not lead to this
  // clearing.
  BackupFiles::ClearCloudFolder();
  // Each file is stamped after the one before, so the list shows them newest download first.
  int64_t stamp = DateTime::UtcNow().Ticks();
  for (const CloudSaveSlot& slot : saves) {
    if (slot.gameFileUrl.empty()) continue;
    engine::http::Response response;
    co_await BackupFiles::Fetch(slot.gameFileUrl, response);
    // One failed download is logged and skipped, and the remaining slots are still tried.
    if (!response.ok()) {
      Debug::LogError("下载云端存档失败 " + slot.summary + ": " +
                      (response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error));
      continue;
    }
    // Only a successful download advances the stamp: the first stored save gets the start time
    // plus 1 ms, the second plus 2 ms, even if a failure lies between them.
    stamp += DateTime::kTicksPerMillisecond;
    BackupFiles::StoreCloudSave(slot, response.body, stamp);
  }
  Debug::Log("读取云端存档完毕");
  WarningWindow::Get()->Show("提示", "读取云端存档完毕");
  // Runs after the loop, so one refill picks up all the saves stored above.
  GetBackUpFiles();
  WaitNetWindow::Instance()->StopWait();
}

// ---- SaveFileButton ----

void SaveFileButton::Awake() {
  WindowButton::Awake();
  Click.Subscribe([this] { Load(); }, this);
}

void SaveFileButton::Load() {
  // Written before the load starts, so the next scene can read it. The value also stays set when
  // the scene does not exist.
  PlayerPrefs::SetString("save", savename);
  if (!engine::SceneManager::HasScene(scencename)) {
    Debug::LogWarning("没有场景 " + scencename);
    return;
  }
  engine::SceneManager::LoadSceneAsync(scencename);
}

// ---- Loader ----

void Loader::DeletePreferences() {
  // Kept: the privacy consent and the anti-addiction results (gates the player passed and must not be sent
  // through again by a file list), the launch count the menu shows, and the account id the cloud slots
  // belong to.
  static const char* kKept[] = {"yinsi", "fangchenmi", "防沉迷", "lllllcount", "OpenID"};
  // One preference held in memory across the wipe; kind tells which of i, f and s is valid.
  struct Value {
    std::string key;
    enum { Int, Float, String } kind;
    int i = 0;
    float f = 0;
    std::string s;
  };
  std::vector<Value> kept;
  for (const char* key : kKept) {
    // An absent key is skipped, so the restore does not create it with a default.
    if (!PlayerPrefs::HasKey(key)) continue;
    // The store keeps each value's kind: a getter of another kind answers its default, so two different
    // defaults tell the kind apart.
    if (const int a = PlayerPrefs::GetInt(key, INT_MIN); a == PlayerPrefs::GetInt(key, INT_MAX)) {
      // A stored integer 5 answers 5 to both calls and is kept here. A stored string answers
      // INT_MIN and then INT_MAX, fails the comparison and goes on to the string test.
      kept.push_back({key, Value::Int, a, 0, ""});
    } else if (std::string s = PlayerPrefs::GetString(key, "\x01"); s == PlayerPrefs::GetString(key, "\x02")) {
      kept.push_back({key, Value::String, 0, 0, std::move(s)});
    } else if (const float f = PlayerPrefs::GetFloat(key, -1.0f); f == PlayerPrefs::GetFloat(key, 1.0f)) {
      kept.push_back({key, Value::Float, 0, f, ""});
    }
  }
  // The wipe takes the kept keys too, so they must all have been read by now.
  PlayerPrefs::DeleteAll();
  for (const Value& v : kept) {
    // Each value goes back through the setter of its own kind, because a getter of another kind
    // would answer its default.
    switch (v.kind) {
      case Value::Int:
        PlayerPrefs::SetInt(v.key, v.i);
        break;
      case Value::Float:
        PlayerPrefs::SetFloat(v.key, v.f);
        break;
      case Value::String:
        PlayerPrefs::SetString(v.key, v.s);
        break;
    }
  }
}

std::vector<std::string> Loader::FileNames() {
  std::vector<std::string> names;
  for (const auto& f : engine::fs::ListFiles(engine::Paths::PersistentDataPath()))
    names.push_back(f.path.filename().string());
  return names;
}

void Loader::Awake() {
  // Runs before the widget check below, so the preferences are cleared even when no list can be
  // shown.
  DeletePreferences();
  const std::vector<std::string> names = FileNames();
  for (const std::string& name : names) Debug::Log(name);
  if (root == nullptr || saveFileButton == nullptr) return;
  for (const std::string& name : names) {
    engine::SceneObject* o = GameObjectPool::Instance()->Create(saveFileButton, root);
    SaveFileButton* row = o != nullptr ? o->GetComponent<SaveFileButton>() : nullptr;
    if (row == nullptr) continue;
    // Only the name differs between rows; the scene to load comes from the template through the
    // copier.
    row->savename = name;
    if (row->filename != nullptr) row->filename->text = name;
  }
  // Stacked once, after all the rows exist.
  ui::StackVertical(root, 8);
}

// ---- the scene ----

void BuildBackupObjects(engine::Scene& s) {
  // Above the game's interface, below the dialogs and the loading screen (order 100): the confirm box of a
  // restore shows over the list, and a list shown at start appears when the loading screen goes.
  engine::SceneObject* canvas = s.CreateObject("BackupCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 95;
  engine::SceneObject* o = s.CreateObject("BackupWindow", canvas);
  // Done before the component is added, so Build finds a rectangle already on the object and
  // leaves it alone.
  ui::Fill(o);
  o->AddComponent<BackupWindow>();
}
