// The resource catalogue and the pass's handle-based view of the stock, checked against PlayerInfo's own rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "progression/age_manager.h"
#include "city/res_ledger.h"
#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/storage/assets.h"
#include "engine/storage/paths.h"

namespace {

// Fixture that binds an empty record and points the data path at the test catalogue. It creates no
// ResMgr or AgeManager, so each test decides when the catalogue loads and can first switch to
// another folder. The data path is global to the process and is put back afterwards.
struct ResTest : ::testing::Test {
  GameData record;
  std::filesystem::path old;
  void Use(const char* dir) {
    engine::Paths::SetDataPath(std::string(CIV_TEST_DATA_DIR) + "/" + dir);
    // Assets already read from the previous folder would otherwise be served again under the new
    // path.
    engine::Assets::ClearCache();
  }
  void SetUp() override {
    old = engine::Paths::DataPath();
    GameData::Bind(&record);
    Use("city");
  }
  void TearDown() override {
    engine::Paths::SetDataPath(old);
  }
};

TEST_F(ResTest, NamesAndNeedsOfTheCatalogue) {
  // Asked before any catalogue woke: it loads once and answers.
  EXPECT_EQ(ResMgr::GetResName("工具"), "工具名");
  EXPECT_EQ(ResMgr::GetResName("木材"), "木材");  // the id when no name is given
  EXPECT_EQ(ResMgr::GetResName("没有"), "NULL");
  ResMgr* m = ResMgr::InstanceIfAny();
  // No test code has created a catalogue, so an instance here comes from the name queries above.
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->allResID, (std::vector<std::string>{"木材", "石头", "工具", "零件", "工业机械"}));
  EXPECT_FLOAT_EQ(m->resPowerUsage.at("零件"), 2.9f);
  EXPECT_NEAR(m->resWorkerUsage.at("零件"), 1.147f, 1e-3);
  EXPECT_EQ(ResMgr::GetEnergyUsage("工具", 3), 1);  // 0.58 × 3 = 1.74
  EXPECT_EQ(ResMgr::GetEnergyUsage("没有", 1000), 0);
  // The handle form must round down just as the id form does.
  EXPECT_EQ(ResMgr::EnergyUsage(ResIds::Intern("工具"), 3), 1);
  // 1.147 × 100 = 114.7, cut to 114.
  EXPECT_EQ(ResMgr::WorkerUsage(ResIds::Intern("零件"), 100), 114);
  // Interning gives any id a handle, also one the catalogue lacks; its usage is then 0.
  EXPECT_EQ(ResMgr::WorkerUsage(ResIds::Intern("不在目录"), 100), 0);
  AgeManager* ages = AgeManager::Instance();
  EXPECT_EQ(ages->ageResource.at(AgeType::SteamAge), (std::vector<std::string>{"零件", "工业机械"}));
  EXPECT_EQ(ages->resourceAgeTypes.at("工具"), AgeType::StoneAge);
  // Multiplying a Res scales the amount, 7 × 3 = 21, and keeps the id.
  EXPECT_EQ(ToExcel(Res("木材", 7) * 3), "木材:21");
}

TEST_F(ResTest, ADuplicateIdKeepsTheFirstNameAndUsageAndTheLastAge) {
  Use("city/dup");
  ResMgr* m = engine::CreateObject("ResMgr")->AddComponent<ResMgr>();
  // The id list keeps both entries, while the maps can hold one value per id.
  EXPECT_EQ(m->allResID, (std::vector<std::string>{"木材", "木材"}));
  EXPECT_EQ(ResMgr::GetResName("木材"), "第一个木材");
  // 100 ÷ 250 × 1.45 = 0.58, the usage of the first entry.
  EXPECT_FLOAT_EQ(m->resPowerUsage.at("木材"), 100.0f / 250 * 1.45f);
  EXPECT_EQ(AgeManager::Instance()->resourceAgeTypes.at("木材"), AgeType::IronAge);
}

TEST_F(ResTest, TheHandleViewFollowsPlayerInfosStockRules) {
  // Each operation runs through PlayerInfo on one record and through the handles on another; both must agree,
  // also when entries appear, vanish and move between the operations.
  GameData viaPlayer;
  GameData viaHandles;
  PlayerInfo* p = engine::CreateObject("p")->AddComponent<PlayerInfo>();
  PlayerInfo* q = engine::CreateObject("q")->AddComponent<PlayerInfo>();
  struct Op {
    char kind;  // a: AddRes, m: MinusRes, p: production, c: cost, x: erase entry, r: clear the pass
    const char* id;
    int64_t amount;
  } ops[] = {{'a', "A", -5}, {'a', "A", 3},  {'a', "B", 8},  {'a', "A", -5}, {'m', "B", -5}, {'m', "B", 2},
             {'m', "C", 4},  {'a', "C", 1},  {'x', "A", 0},  {'a', "B", 1},  {'a', "A", 9},  {'m', "A", 20},
             {'p', "A", 4},  {'c', "B", 3},  {'c', "A", 1},  {'r', "", 0},   {'c', "B", 2},  {'p', "C", 7},
             {'m', "B", INT64_MIN}};
  for (const Op& op : ops) {
    const ResHandle h = ResIds::Intern(op.id);
    GameData::Bind(&viaPlayer);
    switch (op.kind) {
      case 'a': PlayerInfo::AddRes(op.id, op.amount); break;
      case 'm': PlayerInfo::MinusRes(op.id, op.amount); break;
      case 'p': p->AddResProduction(op.id, op.amount); break;
      case 'c': p->AddResCost(op.id, op.amount); break;
      case 'x': viaPlayer.playerRes.erase(op.id); break;
      case 'r': p->OnBuildingRefreshBegin(); break;
    }
    GameData::Bind(&viaHandles);
    switch (op.kind) {
      case 'a': Ledger::AddRes(h, op.amount); break;
      case 'm': Ledger::MinusRes(h, op.amount); break;
      case 'p': Ledger::AddResProduction(*q, h, op.amount); break;
      case 'c': Ledger::AddResCost(*q, h, op.amount); break;
      case 'x': viaHandles.playerRes.erase(op.id); break;
      case 'r': q->OnBuildingRefreshBegin(); break;
    }
    EXPECT_EQ(viaHandles.playerRes, viaPlayer.playerRes) << op.kind << " " << op.id;
    q->PublishPassFigures();
    EXPECT_EQ(q->resProduction, p->resProduction);
    EXPECT_EQ(q->resCost, p->resCost);
    EXPECT_EQ(q->allResporfit, p->allResporfit);
    for (const char* id : {"A", "B", "C", "D"}) {
      GameData::Bind(&viaPlayer);
      const int64_t expected = PlayerInfo::GetRes(id);
      GameData::Bind(&viaHandles);
      EXPECT_EQ(Ledger::GetRes(ResIds::Intern(id)), expected) << id;
    }
  }
  GameData::Bind(&record);
}

struct PassOp {
  char kind;  // p: production, c: cost (both through the handles), s: PlayerInfo's own cost, g: read GetProduce
  const char* id;
  int64_t amount;
};
void ApplyPassOp(PlayerInfo& p, const PassOp& op, std::vector<int64_t>& seen) {
  switch (op.kind) {
    case 'p': Ledger::AddResProduction(p, ResIds::Intern(op.id), op.amount); break;
    case 'c': Ledger::AddResCost(p, ResIds::Intern(op.id), op.amount); break;
    case 's': p.AddResCost(op.id, op.amount); break;
    case 'g':
      seen.push_back(p.GetProduce(op.id));
      seen.push_back(p.GetKeep(op.id));
      break;
  }
}

TEST_F(ResTest, AnOpenPassLeavesTheAccountingMapsAsAddingToThemDirectlyDoes) {
  // The same adds once straight into the maps and once as the steps of the buckets of an open pass (in the
  // pass's arrays, written into the maps when it closes): reads in the middle must see every add, the maps
  // must keep the last closed pass until this one closes, and end equal to the direct ones, order included.
  PlayerInfo* direct = engine::CreateObject("direct")->AddComponent<PlayerInfo>();
  PlayerInfo* inPass = engine::CreateObject("inPass")->AddComponent<PlayerInfo>();
  GameTime* time = engine::CreateObject("time")->AddComponent<GameTime>();
  time->defaultAmount = 1;  // every step in one bucket
  const std::vector<PassOp> ops = {
      {'c', "B", 3},         {'p', "A", 4},         {'p', "C", INT64_MAX}, {'g', "A", 0},  {'p', "A", 2},
      {'s', "A", 5},         {'c', "A", 1},         {'p', "C", 9},         {'c', "C", -7}, {'s', "D", 2},
      {'p', "D", 1},         {'g', "D", 0},         {'c', "B", INT64_MAX}, {'c', "B", 4},  {'p', "B", 6}};
  std::vector<int64_t> seenDirect;
  std::vector<int64_t> seenInPass;
  for (const PassOp& op : ops) {
    ApplyPassOp(*direct, op, seenDirect);
    BuildingAction step;
    step.action = [inPass, op, &seenInPass] { ApplyPassOp(*inPass, op, seenInPass); };
    time->AddBuildingPass(std::move(step));
  }
  ASSERT_EQ(time->buildingActions.size(), 1u);
  inPass->resProduction["last pass"] = 1;
  inPass->OnBuildingRefreshBegin();
  time->RunBucket(0);
  EXPECT_EQ(seenInPass, seenDirect);
  EXPECT_EQ(inPass->resProduction, (engine::OrderedMap<std::string, int64_t>{{"last pass", 1}}));

  // A second bucket goes on from what the first left, also after a write between the buckets.
  direct->AddResCost("C", 11);
  inPass->AddResCost("C", 11);
  for (const PassOp& op : ops) ApplyPassOp(*direct, op, seenDirect);
  time->RunBucket(0);
  EXPECT_EQ(seenInPass, seenDirect);
  inPass->OnBuildingRefreshOver();
  EXPECT_EQ(inPass->resProduction, direct->resProduction);
  EXPECT_EQ(inPass->resCost, direct->resCost);
  EXPECT_EQ(inPass->allResporfit, direct->allResporfit);
}

TEST_F(ResTest, EveryPassWritesItsOwnFiguresInTheOrderItTouchedThem) {
  // Passes that touch the same resources, others, fewer and in another order: each closed pass leaves the
  // maps as emptying them at its start and adding to them directly does.
  PlayerInfo* direct = engine::CreateObject("direct")->AddComponent<PlayerInfo>();
  PlayerInfo* inPass = engine::CreateObject("inPass")->AddComponent<PlayerInfo>();
  const std::vector<std::vector<PassOp>> passes = {
      {{'p', "A", 4}, {'c', "B", 3}, {'p', "C", 2}},
      {{'p', "A", 5}, {'c', "B", 1}, {'p', "C", 7}},
      {{'c', "C", 2}, {'p', "A", 1}, {'s', "E", 3}, {'p', "B", 6}},
      {{'p', "B", 2}},
      {},
      {{'c', "A", 9}, {'p', "A", 9}, {'g', "A", 0}}};
  for (const std::vector<PassOp>& pass : passes) {
    direct->resProduction.clear();
    direct->resCost.clear();
    direct->allResporfit.clear();
    inPass->OnBuildingRefreshBegin();
    std::vector<int64_t> seenDirect;
    std::vector<int64_t> seenInPass;
    for (const PassOp& op : pass) {
      ApplyPassOp(*direct, op, seenDirect);
      ApplyPassOp(*inPass, op, seenInPass);
    }
    inPass->OnBuildingRefreshOver();
    EXPECT_EQ(seenInPass, seenDirect);
    EXPECT_EQ(inPass->resProduction, direct->resProduction) << pass.size();
    EXPECT_EQ(inPass->resCost, direct->resCost) << pass.size();
    EXPECT_EQ(inPass->allResporfit, direct->allResporfit) << pass.size();
  }
}

}  // namespace
