// The technology authoring window over a copy of the game's data: the design formula, a record authored in the
// window, saved, read back by the game's own reader and checker, mailed; the backups, the lists they fill, and
// asset names that are no plain file name.
#include "services/devtools/creater_window_t.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_object_pool.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/net/mail.h"
#include "engine/scene.h"
#include "engine/storage/assets.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/save_file.h"
#include "engine/ui_query.h"
#include "engine/ui_build.h"
#include "progression/tech_data.h"
#include "services/devtools/send_mail.h"
#include "support/loopback_smtp_server.h"
#include "support/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

struct CreaterWindowTest : ::testing::Test {
  stdfs::path dir;
  stdfs::path data;
  CreaterWindowT* w = nullptr;
  std::vector<std::string> warnings;

  void SetUp() override {
    dir = civtest::TempDir("creater_window");
    stdfs::remove_all(dir);
    data = dir / "data";
    stdfs::create_directories(data);
    for (const char* folder : {"ResourceSo", "Technology", "Building"})
      stdfs::copy(stdfs::path(CIV_SOURCE_DIR) / "data" / folder, data / folder, stdfs::copy_options::recursive);
    engine::Paths::SetPersistentDataPath(dir / "persistent");
    engine::Paths::SetDataPath(data);
    engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType t) {
          if (t == engine::LogType::Warning) warnings.push_back(m);
        },
        this);
  }
  void TearDown() override {
    engine::mail::Outbox::Instance().WaitIdle(30s);
    engine::LogStream().UnsubscribeOwner(this);
    stdfs::remove_all(dir);
  }

  /// The scene with the mail reporter and the window, opened.
  void Open() {
    engine::SceneManager::RegisterScene("CreaterTest", [](engine::Scene& s) {
      s.CreateObject("SendMail")->AddComponent<SendMail>();
      s.CreateObject("GameObjectPool")->AddComponent<GameObjectPool>();
      engine::SceneObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<engine::Canvas>();
      BuildCreaterWindowT(canvas);
    });
    engine::SceneManager::LoadSceneNow("CreaterTest");
    engine::SceneObject* window = engine::UiQuery::Find("CreaterWindowT", true);
    ASSERT_NE(window, nullptr);
    window->SetActive(true);
    Step();
    w = CreaterWindowT::InstanceIfAny();
    ASSERT_NE(w, nullptr);
  }
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(0.1f);
  }
  static void Type(engine::InputField* f, const std::string& text) {
    f->SetText("");
    f->AppendText(text);
    f->EndEdit();
  }
  static int Option(const engine::Dropdown* d, const std::string& text) {
    const auto it = std::find(d->options.begin(), d->options.end(), text);
    return it == d->options.end() ? -1 : static_cast<int>(it - d->options.begin());
  }
  static void Configure(const LoopbackSmtpServer& smtp) {
    MailSettings& s = SendMail::settings;
    s.host = "127.0.0.1";
    s.port = smtp.Port();
    s.account = "reporter@example.org";
    s.authorizationCode = "auth";
    s.assetRecipient = "assets@example.org";
    s.caFile = smtp.CaFile();
  }
  /// Types a whole technology into the window with one condition and one bonus row.
  void Author(const std::string& name, const std::string& asset) {
    Type(w->techName, name);
    Type(w->tecAsshName, asset);
    Type(w->techDes, "用陶轮做出更多陶器。");
    w->allExsitTech->SetValue(Option(w->allExsitTech, "伐木"));
    w->agedp->SetValue(static_cast<int>(AgeType::StoneAge));
    w->dropdown->SetValue(static_cast<int>(TechDiffcult::Mid));
    Type(w->techLevel, "1");
    Type(w->unlockChance, "40");
    TCResNeedUI* need = w->AddCondition();
    TCAttribute* fix = w->AddAttribute();
    Step();
    ASSERT_NE(need, nullptr);
    ASSERT_NE(fix, nullptr);
    need->resNeedDropDown->SetValue(Option(need->resNeedDropDown, CreaterWindowT::GetName("木材")));
    Type(need->input, "12");
    fix->resNeedDropDown->SetValue(Option(fix->resNeedDropDown, CreaterWindowT::GetName("食物")));
    Type(fix->input, "0.05");
  }
  std::vector<stdfs::path> FilesUnder(const stdfs::path& root) const {
    std::vector<stdfs::path> out;
    for (const auto& e : stdfs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out.push_back(stdfs::relative(e.path(), root));
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(CreaterWindowTest, TheDesignFormulaPricesByAgeLevelAndStage) {
  const float twoPow = std::pow(2.0f, 2.8f);
  struct Case {
    int age, level, stage;
    int64_t cost;
  };
  const Case cases[] = {
      {0, 0, 1, 18000},  // the designer's example: p = 1, base 12,000
      {0, 0, 0, 12000},
      {1, 0, 3, 60000},  // p = 1 up to the stone age; base 24,000 × 2.5
      {3, 2, 2, 2 * static_cast<int64_t>(std::nearbyint(twoPow * 48000.0f * 1.5f))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.age) + "/" + std::to_string(c.level) + "/" + std::to_string(c.stage));
    EXPECT_EQ(CreaterWindowT::DesignCost(c.age, c.level, c.stage), c.cost);
  }
  EXPECT_GT(CreaterWindowT::DesignCost(12, 2'000'000'000, 3), 0);  // far beyond 32 bits, still a cost

  // The window prices as the designer types; the cost box takes a 64-bit figure and ignores what is no number.
  Open();
  w->agedp->SetValue(3);
  Type(w->techLevel, "2");
  w->dropdown->SetValue(2);
  EXPECT_EQ(w->techCost->text(), std::to_string(cases[3].cost));
  Type(w->techCost, "12345678901234");
  EXPECT_EQ(w->temp.cost, 12345678901234);
  Type(w->techCost, "12x");
  EXPECT_EQ(w->temp.cost, 12345678901234);
  Type(w->techLevel, "abc");  // the level stays; the formula prices again
  EXPECT_EQ(w->temp.level, 2);
  EXPECT_EQ(w->temp.cost, cases[3].cost);
}

TEST_F(CreaterWindowTest, ASavedRecordIsReadBackByTheGameAndMailed) {
  LoopbackSmtpServer smtp;
  Configure(smtp);
  Open();
  // The rows choose among the resources; the prerequisite among the game's technologies.
  EXPECT_NE(Option(w->allExsitTech, "伐木"), -1);
  Author("制陶", "pottery");
  ASSERT_TRUE(w->CheckCanSave());
  ASSERT_TRUE(engine::UiQuery::Press("CreaterWindowT/Panel/Save"));
  EXPECT_TRUE(w->isSaving);
  EXPECT_FALSE(w->saveButton->interactable);

  // The game's reader finds the record in its technology folder, equal to what was typed, and the checker
  // of the game's data accepts it.
  engine::Assets::ClearCache();
  const std::vector<TechnologySO> techs = techdata::LoadTechnologies();
  const auto it = std::find_if(techs.begin(), techs.end(), [](const TechnologySO& t) { return t.techNanme == "制陶"; });
  ASSERT_NE(it, techs.end());
  EXPECT_EQ(it->techDes, "用陶轮做出更多陶器。");
  EXPECT_EQ(it->neededTechName, "伐木");
  EXPECT_EQ(it->age, AgeType::StoneAge);
  EXPECT_EQ(it->techDiffcult, TechDiffcult::Mid);
  EXPECT_EQ(it->level, 1);
  EXPECT_EQ(it->cost, CreaterWindowT::DesignCost(1, 1, 2));
  EXPECT_EQ(it->conditionType, TechConditionType::Resources);
  EXPECT_EQ(it->resourcesCheck.chance, 40);
  ASSERT_EQ(it->resourcesCheck.resourceNeed.size(), 1u);
  EXPECT_EQ(it->resourcesCheck.resourceNeed[0].resID, "木材");
  EXPECT_EQ(it->resourcesCheck.resourceNeed[0].amount, 12);
  EXPECT_EQ(it->type, TechAttributeType::Product);
  ASSERT_EQ(it->productFixes.size(), 1u);
  EXPECT_EQ(it->productFixes[0].resID, "食物");
  EXPECT_FLOAT_EQ(it->productFixes[0].rate, 0.05f);
  const techdata::TechCheckReport check = techdata::CheckTechData();
  EXPECT_TRUE(check.ok()) << check.errors.front();

  // The keyed file and the backup hold the authoring record.
  SaveSettings keyed;
  keyed.path = w->tempSavingPath.string();
  const TechData kept = SaveFile::Load<TechData>("techAssets", keyed);
  EXPECT_EQ(Json(kept), Json(w->temp));
  const Json backup = engine::ParseJson(*engine::fs::ReadFile(CreaterWindowT::BackupPath("pottery")));
  EXPECT_EQ(backup, Json(w->temp));
  EXPECT_EQ(backup["age"], 1);  // enumerations as numbers
  EXPECT_EQ(w->allAssetsName, std::vector<std::string>{"pottery"});

  // One mail to the asset recipient with the keyed file; the window may save again once it is through.
  ASSERT_TRUE(smtp.WaitForMails(1, 30s));
  ASSERT_TRUE(engine::mail::Outbox::Instance().WaitIdle(30s));
  Step();
  EXPECT_FALSE(w->isSaving);
  const ParsedMail mail = ParseMail(smtp.Mails()[0].data);
  EXPECT_EQ(smtp.Mails()[0].to, std::vector<std::string>{"assets@example.org"});
  EXPECT_EQ(mail.subject, "Hestra科技资产_制陶");
  EXPECT_TRUE(mail.text.empty() || mail.text == "\r\n") << mail.text;
  ASSERT_EQ(mail.attachments.size(), 1u);
  EXPECT_EQ(mail.attachments[0].first, "techAssets.ta");
  EXPECT_EQ(mail.attachments[0].second, *engine::fs::ReadFile(w->tempSavingPath));

  // The same name again is refused; a second record from the same rows holds each row once, and the packed
  // mail carries each backup once.
  EXPECT_FALSE(w->CheckCanSave());
  EXPECT_FALSE(w->Save());
  Type(w->techName, "轮制陶器");
  Type(w->tecAsshName, "wheel");
  ASSERT_TRUE(w->SendAll());
  EXPECT_EQ(w->temp.resNeed.size(), 1u);
  EXPECT_EQ(w->temp.productFixs.size(), 1u);
  ASSERT_TRUE(smtp.WaitForMails(2, 30s));
  const ParsedMail packed = ParseMail(smtp.Mails()[1].data);
  EXPECT_EQ(packed.subject, "Hestra科技资产打包_轮制陶器");
  std::vector<std::string> attached;
  for (const auto& [file, bytes] : packed.attachments) attached.push_back(file);
  EXPECT_EQ(attached, (std::vector<std::string>{"techAsset_pottery.ta", "techAsset_wheel.ta"}));
  EXPECT_EQ(w->allbackUpPaths.size(), 2u);
  // The prerequisite choices are the names, once each, after every refresh.
  EXPECT_EQ(w->allExsitTech->options, w->allName);
  EXPECT_EQ(std::count(w->allName.begin(), w->allName.end(), "制陶"), 1);
}

TEST_F(CreaterWindowTest, AnAssetNameThatIsNoPlainFileNameIsRefused) {
  Open();
  const std::vector<stdfs::path> before = FilesUnder(dir);
  for (const std::string name : {"../evil", "..", "a/b", "a\\b", "/tmp/evil", "", "x/../../y"}) {
    SCOPED_TRACE(name);
    Type(w->techName, "恶意科技");
    Type(w->tecAsshName, name);
    EXPECT_FALSE(CreaterWindowT::IsPlainName(name));
    EXPECT_FALSE(w->CheckCanSave());
    EXPECT_FALSE(w->saveButton->interactable);
    EXPECT_FALSE(w->Save());
    EXPECT_FALSE(w->SendAll());
  }
  EXPECT_EQ(FilesUnder(dir), before);  // nothing written, inside the folders or beside them
  EXPECT_FALSE(stdfs::exists(dir / "evil"));
  EXPECT_FALSE(CreaterWindowT::IsPlainName("a\nb"));
  EXPECT_FALSE(CreaterWindowT::IsPlainName(std::string(65, 'a')));
  EXPECT_TRUE(CreaterWindowT::IsPlainName("陶器_2"));
}

TEST_F(CreaterWindowTest, TheBackupsFillTheListsAndOnlyMetadataFilesArePassedOver) {
  const stdfs::path backups = dir / "persistent" / CreaterWindowT::kBackupFolder;
  auto backup = [&](const std::string& file, const std::string& name) {
    TechData d;
    d.name = name;
    d.assetsName = name;
    ASSERT_TRUE(engine::fs::WriteFileAtomic(backups / file, Json(d).dump()));
  };
  backup("techAsset_metal.ta", "metal");  // a name holding "meta" is a real asset
  backup("techAsset_metal.ta.meta", "ghost");
  backup(".DS_Store", "ghost2");
  ASSERT_TRUE(engine::fs::WriteFileAtomic(backups / "techAsset_broken.ta", "{\"name\": 3"));
  Open();

  EXPECT_EQ(w->alldatas.size(), 1u);
  EXPECT_EQ(w->allAssetsName, std::vector<std::string>{"metal"});
  EXPECT_EQ(std::count(w->allName.begin(), w->allName.end(), "metal"), 1);
  EXPECT_EQ(std::count(w->allName.begin(), w->allName.end(), "ghost"), 0);
  EXPECT_EQ(warnings.size(), 1u);  // the broken backup, by name
  EXPECT_NE(warnings.empty() ? std::string::npos : warnings[0].find("techAsset_broken.ta"), std::string::npos);
  w->RefreshData();
  w->RefreshData();
  EXPECT_EQ(w->allbackUpPaths.size(), 1u);
  EXPECT_EQ(w->allExsitTech->options, w->allName);
  // The last choice is a real prerequisite, never one past the end.
  w->allExsitTech->SetValue(static_cast<int>(w->allName.size()) - 1);
  EXPECT_EQ(w->temp.frontTech, w->allName.back());
  EXPECT_EQ(w->frontTechName->text(), w->allName.back());
  w->OnFrontDropValueChange(static_cast<int>(w->allName.size()));
  EXPECT_EQ(w->temp.frontTech, w->allName.back());
}

TEST_F(CreaterWindowTest, RowsOfferTheResourcesAndADeletedRowIsLeftOut) {
  Open();
  TCResNeedUI* a = w->AddCondition();
  TCResNeedUI* b = w->AddCondition();
  Step();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(Option(a->resNeedDropDown, CreaterWindowT::GetName("石器")), -1);
  EXPECT_EQ(a->resNeedDropDown->options.size(), CreaterWindowT::names.size());
  b->resNeedDropDown->SetValue(Option(b->resNeedDropDown, CreaterWindowT::GetName("石头")));
  EXPECT_EQ(b->resID, "石头");
  Type(b->input, "7");
  ASSERT_TRUE(engine::UiQuery::Press(engine::UiQuery::Find("CreaterWindowT/Panel/Conditions/TCResNeedUI/Delete")));
  EXPECT_FALSE(a->gameObject()->activeSelf());

  // A row handed out again by the pool starts empty.
  Type(a->input, "99");
  a->Delete();
  TCResNeedUI* again = w->AddCondition();
  Step();
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->amount, 0);
  EXPECT_TRUE(again->input->text().empty());
  again->Delete();

  Author("磨光石器", "polished");
  ASSERT_TRUE(w->Save());  // no mail reporter set: saved all the same
  EXPECT_FALSE(w->isSaving);
  // The authored row (the pool's first, a's object again) and b; the deleted one is left out.
  EXPECT_EQ(Json(w->temp.resNeed), Json::parse(R"([{"resID": "木材", "amount": 12}, {"resID": "石头", "amount": 7}])"));
}

}  // namespace
