// Headless runs of the economy through the clock's own pass: the fixture's few buildings over many passes, and a
// new world of the game's data growing from its two start buildings.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "military/troop_manager.h"
#include "progression/legacy.h"
#include "progression/player_ky_fix.h"
#include "tests/city/city_fixture.h"

namespace {

struct RunTest : CityFixture {};

TEST_F(RunTest, ProducesConsumesAndPaysAsTheFormulasSayOverManyPasses) {
  SetBasePrices({{"木材", 3}});
  map->SetStartBuilding();  // 帐篷 (6, 5) and 采集营地 (5, 4)
  Building* shop = Place("工坊", 0, 0);
  auto* bank = PlaceAs<MoneyBuilding>("钱庄", 9, 9);
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(bank, nullptr);
  // Control costs 2 + 2 + 3 + 6 against the base income of 20.
  ASSERT_EQ(PlayerInfo::ControlForceCost(), 13);
  const float s = std::pow(20.0f / 13.0f, 0.59f);
  const BigInteger start = PlayerInfo::money();

  time->unitTime = 0.2f;
  time->StartTime();
  const int n = 12;
  RunPasses(n);
  ASSERT_EQ(time->passesCompleted, n);

  // The first pass is protected (stability 1.5) but has no manpower yet: only the buildings that need none work.
  const auto t = [](float v) { return static_cast<int64_t>(v); };
  EXPECT_EQ(Stock("木材"), t(5 * 1.5f) + (n - 1) * (t(5 * s) - 2));
  EXPECT_EQ(Stock("工具"), (n - 1) * t(1 * s));
  // A money building takes no stability: three times its income of 10 each pass it has its manpower.
  EXPECT_EQ(PlayerInfo::money(), start + BigInteger((n - 1) * 3 * 10));
  EXPECT_EQ(bank->lastMoneyIncome, BigInteger(30));
  EXPECT_EQ(shop->gdp, BigInteger(2 * 3));
  EXPECT_EQ(shop->currentWorkPower, 27);
  // The camp's 100 a pass make the next pass's pool, from which the shop and the bank draw 27 and 3.
  EXPECT_EQ(player->_workPowerLeft, 100);
  EXPECT_EQ(player->population, 10);
  EXPECT_EQ(shop->workPowerCostFix + bank->workPowerCostFix, 27 + 3);
  EXPECT_EQ(record.moneyIncome, (n - 1) * 3 * 10);
  EXPECT_EQ(Building::allbuildings.size(), 4u);
}

struct NewWorldTest : CityFixture {
  void SetUp() override {
    mapSize = 50;
    Build(std::filesystem::path(CIV_TEST_DATA_DIR) / ".." / ".." / "data");
  }
};

TEST_F(NewWorldTest, GrowsFromTheTentAndTheGatheringCamp) {
  map->SetStartBuilding();
  PlayerInfo::SetMoney(player->startFounds);
  // The start money buys a handful of every ordinary building of the first age.
  for (const std::string& id : catalogue->buildingsByAge.at(AgeType::PrimitiveAge)) {
    const auto* t = catalogue->Template(id)->GetComponent<Building>();
    EXPECT_LE(t->moneyCost() * 10, player->startFounds) << id;
  }
  time->unitTime = 0.2f;
  time->StartTime();
  RunPasses(3);
  const int64_t food = Stock("食物");
  EXPECT_GT(food, 0);
  EXPECT_GT(player->_workPowerLeft, 0);
  RunPasses(10);
  EXPECT_GT(Stock("食物"), food);  // the tent eats less than the camp gathers

  // With that manpower a stone cutter works from its first pass on.
  Cell* stone = nullptr;
  for (Cell* c : map->mapCells)
    if (c->type == CellType::StoneCell && c->isEmpty) stone = c;
  ASSERT_NE(stone, nullptr);
  ASSERT_NE(BuildControl::Build(stone, catalogue->Template("采石场"), true), nullptr);
  RunPasses(2);
  EXPECT_GT(Stock("石头"), 0);
}

}  // namespace

// ---- the whole economy over many passes, as one fingerprint ----

namespace {

/// FNV-1a over everything the economy leaves behind: any change in a stock, a pool, a record or an order shows.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  void Real(float v) { Bytes(&v, sizeof v); }  // the bits: -0 and 0 differ, as any rounding change would
  void Text(const std::string& s) {
    Int(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Big(const BigInteger& v) { Text(v.ToString()); }
  void Map(const engine::OrderedMap<std::string, int64_t>& m) {
    Int(static_cast<int64_t>(m.size()));
    for (const auto& [k, v] : m) {
      Text(k);
      Int(v);
    }
  }
  void List(const std::vector<Res>& l) {
    Int(static_cast<int64_t>(l.size()));
    for (const Res& r : l) {
      Text(r.resID);
      Int(r.amount);
    }
  }
};

struct EconomyDigestTest : CityFixture {
  void SetUp() override {
    mapSize = 20;
    Build(std::filesystem::path(CIV_TEST_DATA_DIR) / ".." / ".." / "data");
    engine::CreateObject("TroopManager")->AddComponent<TroopManager>();  // the army the troops join
  }

  void Fill() {
    // Every ordinary kind of the game in turn, some upgraded past a tier and some industrialised.
    const std::vector<std::string> kinds = {
        "帐篷", "采集营地", "伐木场", "石器坊", "长老会", "投石营", "屠宰场", "木板坊", "长矛工坊", "泥屋",
        "长矛兵营", "货摊", "制革坊", "皮甲坊", "炼铁坊", "铸剑坊", "图书馆", "钱庄", "精炼铁厂", "机械厂",
        "火炮厂", "工人宿舍", "蒸汽机房", "府邸", "种植园", "帆船厂"};
    size_t k = 0;
    for (Cell* c : map->mapCells) {
      if (!c->isEmpty) continue;
      Building* b = BuildControl::Build(c, catalogue->Template(kinds[k++ % kinds.size()]), true);
      if (b == nullptr) continue;
      if (k % 3 == 0) {
        b->level = 11;
        b->Upgrade();
      }
      if (b->canIndustry() && k % 2 == 0) b->SetIndustry();
    }
    // A stock that runs short of some resources, lacks others and is plenty of the rest.
    const std::vector<std::string>& ids = ResMgr::Instance()->allResID;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (i % 9 == 3) continue;
      SetStock(ids[i], i % 9 == 5 ? 30 : i % 9 == 7 ? 0 : int64_t{1} << 40);
    }
  }

  void Add(Digest& d) const {
    // The saved fields the economy writes, and the live cell records.
    d.Text(record.money);
    d.Map(record.playerRes);
    d.Map(record.resIncome);
    d.Int(record.moneyIncome);
    d.Int(record.techPoint);
    d.Int(record.techIncome);
    for (const std::string& g : record.gdps) d.Text(g);
    for (const auto& [type, perMinute] : record.troopsMis) {
      d.Int(static_cast<int64_t>(type));
      d.Real(perMinute);
    }
    for (const auto& [key, rec] : GameData::CellDataMap()) {
      d.Int(key.x);
      d.Int(key.y);
      d.Int(static_cast<int64_t>(rec->cellType));
      d.Text(rec->buildingID);
      d.Int(rec->buildingLevel);
      d.Int(rec->isBuildingOpen + 2 * rec->isIndustry);
      d.Real(rec->adjoinAddtional);
    }
    // The pass after the last one closed has begun: its figures so far, as its maps show them.
    player->PublishPassFigures();
    const PlayerInfo& p = *player;
    d.Map(p.resProduction);
    d.Map(p.resCost);
    d.Map(p.allResporfit);
    d.Map(p.resLoss);
    for (int64_t v : {p.manPowerCurrent, p._workPowerLeft, p.workerCurrent, p.workerLeft, p.energyCurrent,
                      p.lastRoundEnergy, p.energy, p.energyNeed, p.population, p.allManPowerCost})
      d.Int(v);
    d.Real(p.stabilityAmount);
    d.Big(p.lastGdp);
    d.Big(MoneyBuilding::allProfit);
    d.Big(MoneyBuilding::lastAllProfit);
    d.Int(Building::ControlForceCostSum());
    d.Int(Building::ControlForceIncomeSum());
    d.Int(Building::WorkPowerCostSum());
    // The troops the army was handed, by type (far below the limits: the army took them all).
    std::map<int, int64_t> troops;
    for (const Troop& t : TroopManager::playerTroops()) troops[static_cast<int>(t.troopType)] += t.amount;
    for (const auto& [type, n] : troops) {
      d.Int(type);
      d.Int(n);
    }
    for (const Building* b : Building::allbuildings) {
      d.Text(b->bulidngID());
      for (int64_t v : {b->level, b->workPowerCost, b->workPowerCostFix, b->currentWorkPower, b->controlForceCost,
                        b->currentEnergyUsage, b->currentWorker, b->GdpValue()})
        d.Int(v);
      d.Int(b->isActive + 2 * b->isWorking + 4 * b->isIndustary);
      d.Real(b->industary);
      d.Real(b->adjoinAddtional);
      d.Big(b->gdp);
      d.Big(b->lastgdp);
      d.List(b->maintainCosts);
      d.List(b->incomes);
      d.List(b->currentCost);
      d.List(b->currentProfit);
      d.List(b->profiFromStability);
      if (const auto* c = dynamic_cast<const Camp*>(b)) {
        d.Int(c->point);
        d.Int(c->pointProfit);
      }
      if (const auto* m = dynamic_cast<const MoneyBuilding*>(b)) {
        d.Big(m->moneyIncome);
        d.Big(m->currentMoneyIncome);
        d.Big(m->lastMoneyIncome);
      }
      if (const auto* t = dynamic_cast<const TechBuilding*>(b)) {
        d.Int(t->techIncome);
        d.Real(t->progress);
        d.Real(t->currentProgressIncome);
        d.Real(t->lastTechProfress);
      }
      if (const auto* f = dynamic_cast<const ControlForceBuilding*>(b)) {
        for (int64_t v : {f->controlForceIncome, f->controFroceprofit, f->currentTroopLimit}) d.Int(v);
        for (float v : {f->trainingProgress, f->currentProgress, f->lastProgressPerSecond}) d.Real(v);
      }
      if (const auto* g = dynamic_cast<const CenterGoverment*>(b)) {
        d.Real(g->currentTime);
        d.Big(g->lastGdp);
      }
    }
  }
};

TEST_F(EconomyDigestTest, ManyPassesOnAFixedMapLeaveTheSameState) {
  // Bonuses of the civilisation and of research on a few ids, the market's prices, and the army's count.
  PlayerKyFix::Instance()->productFixList["伐木场"] = 0.2f;
  PlayerKyFix::Instance()->manPowerFixList["钱庄"] = -0.2f;
  GameData::I().legacyData.allresourceFixNew["木材"] = ResourceFix{5, 0.25f};
  for (const std::string priced : {"长矛", "可可", "咖啡豆", "烟叶", "工业机械", "皮甲", "铁剑", "木材", "石头"})
    SetBasePrices({{priced, static_cast<int64_t>(priced.size() * 7)}});
  map->SetStartBuilding();
  Fill();
  ASSERT_GT(Building::allbuildings.size(), 300u);
  PlayerInfo::SetMoney(12345);

  time->unitTime = 0.2f;
  time->StartTime();
  Digest d;
  for (int pass = 1; pass <= 40; ++pass) {
    // The camps feed only a few of so many buildings: the pools are topped up, now in full, now in part, so
    // that the later buildings of a pass find them drained.
    const int64_t need = Building::WorkPowerCostSum();
    player->_workPowerLeft = pass % 2 ? int64_t{1} << 40 : need * 2 / 3;
    player->workerLeft = pass % 3 ? int64_t{1} << 40 : 60;
    player->energy = pass % 5 ? int64_t{1} << 40 : 150;
    RunPasses(1);
    ASSERT_EQ(time->passesCompleted, pass);
    Add(d);
    // Between passes the player closes, opens, upgrades, sells and industrialises, and grows rich.
    std::vector<Building*>& all = Building::allbuildings;
    if (pass == 8) all[20]->Close();
    if (pass == 12) all[20]->Open(true);
    if (pass == 14) {
      for (size_t i = 0; i < all.size(); i += 17) all[i]->Upgradex5();
    }
    if (pass == 18) all[33]->OnDestory();
    if (pass == 20) PlayerInfo::SetMoney(BigInteger::Pow(10, 25) + BigInteger(7));
    if (pass == 24) {
      for (Building* b : all)
        if (b->canIndustry() && !b->isIndustary) {
          b->OnIndustryed();
          break;
        }
    }
    if (pass == 28) {
      for (auto& [id, n] : record.playerRes) n = n / 2;
    }
  }
  // The fingerprint of these passes: the pass may be made faster, never different.
  EXPECT_EQ(d.h, 0x1828bb008b5b243full) << std::hex << d.h;
}

}  // namespace
