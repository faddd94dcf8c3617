// The object pool: template copies, reuse, idempotent collection, list refills, scene reloads, deep copies.
#include "core/game_object_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace {

/// A list row as windows write them: settings plus a pointer to a label inside its own tree.
class RowView : public engine::Component {
 public:
  std::vector<int> values;
  // Points at a text component in a child object. Copied as it is, it would make a pooled row
  // write to the template's label.
  engine::Text* label = nullptr;
  engine::Ref<engine::Image> icon;
  std::vector<int> valuesAtAwake;  ///< what Awake saw
  // Keeps what was set at the moment of waking, so a test can tell whether the settings were
  // copied before or after.
  void Awake() override { valuesAtAwake = values; }
};

// Runs during static initialisation, before the tests. The map turns a pointer into the template's
// tree into the matching one in the copy. valuesAtAwake is left out, so in a copy it shows just
// what Awake stored.
const bool kRowViewCopy = ComponentCopy::Register<RowView>([](const RowView& from, RowView& to, const CloneMap& map) {
  to.values = from.values;
  to.label = map(from.label);
  to.icon = map(from.icon);
});

/// A component nobody taught the pool to copy.
class Uncopyable : public engine::Component {};

// Destroyed objects stay in the scene's list until the end of the frame, so they are skipped.
size_t LiveObjects() {
  size_t n = 0;
  for (const auto& o : engine::CurrentScene().objects())
    if (!o->destroyed()) ++n;
  return n;
}

struct PoolFixture : ::testing::Test {
  GameObjectPool* pool = nullptr;
  engine::SceneObject* templ = nullptr;
  engine::SceneObject* list = nullptr;

  void SetUp() override {
    ASSERT_TRUE(kRowViewCopy);
    pool = GameObjectPool::Instance();
    templ = MakeRowTemplate("Row");
    list = engine::CreateObject("list");
  }

  /// An inactive template: a row with an icon and a child label the row points at.
  static engine::SceneObject* MakeRowTemplate(const std::string& name) {
    engine::SceneObject* t = engine::CreateObject(name);
    // Hidden before its components are added, so they do not wake on the template.
    t->SetActive(false);
    // Away from the origin, so that a copy at (0,0) shows its placement was reset and not taken
    // over.
    t->transform.position = {5, 6};
    auto* row = t->AddComponent<RowView>();
    row->values = {1, 2, 3};
    row->icon = t->AddComponent<engine::Image>();
    row->icon->sprite = "icon/gold";
    engine::SceneObject* labelObj = engine::CreateObject("label", t);
    row->label = labelObj->AddComponent<engine::Text>();
    row->label->text = "template";
    return t;
  }
  std::vector<engine::SceneObject*> Fill(int rows) {
    std::vector<engine::SceneObject*> made;
    for (int i = 0; i < rows; ++i) made.push_back(pool->Create(templ, list));
    return made;
  }
  // Collected rows remain children of the list, so the plain child count would include hidden
  // ones.
  size_t ActiveChildren() const {
    size_t n = 0;
    for (auto* c : list->children()) n += c->activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(PoolFixture, NewCopyIsNamedLikeTheTemplateAndWakesWithItsSettings) {
  engine::SceneObject* row = pool->Create(templ, list);
  ASSERT_NE(row, nullptr);
  EXPECT_NE(row, templ);
  EXPECT_EQ(row->name(), "Row");
  EXPECT_TRUE(row->activeInHierarchy());
  EXPECT_EQ(row->parent(), list);
  EXPECT_EQ(row->transform.position, (engine::Vec2{0, 0}));
  EXPECT_EQ(row->transform.localScale, (engine::Vec2{1, 1}));

  auto* view = row->GetComponent<RowView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->valuesAtAwake, (std::vector<int>{1, 2, 3})) << "settings are copied before the copy wakes";
  // The next lines index the first child, so the test has to stop if the child object was not
  // copied.
  ASSERT_EQ(row->children().size(), 1u);
  EXPECT_EQ(view->label, row->children()[0]->GetComponent<engine::Text>()) << "points into its own tree";
  EXPECT_EQ(view->icon.get(), row->GetComponent<engine::Image>());
  EXPECT_EQ(view->label->text, "template");
  EXPECT_EQ(view->icon->sprite, "icon/gold");
  EXPECT_FALSE(templ->activeSelf()) << "the template stays hidden";
}

TEST_F(PoolFixture, CopyAndTemplateAreIndependent) {
  engine::SceneObject* row = pool->Create(templ, list);
  auto* copy = row->GetComponent<RowView>();
  auto* orig = templ->GetComponent<RowView>();

  copy->values.push_back(4);
  copy->label->text = "row 1";
  copy->icon->sprite = "icon/wood";
  row->transform.position = {9, 9};
  EXPECT_EQ(orig->values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(orig->label->text, "template");
  EXPECT_EQ(orig->icon->sprite, "icon/gold");
  EXPECT_EQ(templ->transform.position, (engine::Vec2{5, 6}));

  // Changes now go the other way, from template to copy, to catch data shared in that direction.
  orig->label->text = "changed template";
  orig->values.clear();
  EXPECT_EQ(copy->label->text, "row 1");
  EXPECT_EQ(copy->values, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(PoolFixture, ReuseIsLastCollectedFirstAndPlacementIsReset) {
  engine::SceneObject* a = pool->Create(templ, list);
  engine::SceneObject* b = pool->Create(templ, list);
  a->transform.position = {3, 4};
  a->transform.localScale = {2, 2};
  // The pool works as a stack: after collecting a and then b, the next Create returns b, then a.
  pool->Collect(a);
  pool->Collect(b);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->parent(), list) << "collecting keeps the parent";

  engine::SceneObject* other = engine::CreateObject("other list");
  EXPECT_EQ(pool->Create(templ, other), b);
  EXPECT_EQ(pool->Create(templ, other), a);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->parent(), other);
  EXPECT_EQ(a->transform.position, (engine::Vec2{0, 0}));
  EXPECT_EQ(a->transform.localScale, (engine::Vec2{1, 1}));
  // The stack is empty by now, so this has to be a new copy.
  engine::SceneObject* c = pool->Create(templ, other);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

TEST_F(PoolFixture, CollectingTwiceKeepsTheObjectOnce) {
  engine::SceneObject* a = pool->Create(templ, list);
  pool->Collect(a);
  pool->Collect(a);
  // The row is still a child of the list, so this is a third attempt to collect it; the vector
  // below holds it twice more. The pool must end up with one entry.
  pool->CollectChildren(list);
  std::vector<engine::SceneObject*> again{a, a};
  pool->Collect(again);
  // Collecting a vector also empties it, so the caller keeps no pointers to rows that may be
  // handed out again.
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(pool->aviavle["Row"].size(), 1u);

  engine::SceneObject* first = pool->Create(templ, list);
  engine::SceneObject* second = pool->Create(templ, list);
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a) << "one object is never handed to two owners";
}

TEST_F(PoolFixture, ObjectShownAgainByHandIsNotHandedOut) {
  engine::SceneObject* a = pool->Create(templ, list);
  pool->Collect(a);
  a->SetActive(true);  // re-shown by its owner without the pool
  // The row is still on the stack but active, so Create has to pass over it.
  EXPECT_NE(pool->Create(templ, list), a);
}

TEST_F(PoolFixture, ClearingAndRefillingAListDoesNotGrowIt) {
  const std::vector<engine::SceneObject*> firstRows = Fill(5);
  // Counted once five rows exist. The refills ask for three or five, so the total must not rise
  // again.
  const size_t objects = LiveObjects();
  for (int refill = 0; refill < 10; ++refill) {
    pool->CollectChildren(list);
    EXPECT_EQ(ActiveChildren(), 0u);
    const int rows = refill % 2 == 0 ? 3 : 5;
    const std::vector<engine::SceneObject*> made = Fill(rows);
    EXPECT_EQ(ActiveChildren(), static_cast<size_t>(rows));
    // The active rows come in the order they were handed out.
    std::vector<engine::SceneObject*> shown;
    for (auto* c : list->children())
      if (c->activeSelf()) shown.push_back(c);
    // Rows leave the stack in a different order than they were shown, so a reused row must be
    // moved behind its siblings for the list to read correctly.
    EXPECT_EQ(shown, made);
  }
  EXPECT_EQ(list->children().size(), 5u);
  EXPECT_EQ(LiveObjects(), objects);
  for (auto* row : firstRows) EXPECT_FALSE(row->destroyed());
}

TEST_F(PoolFixture, TemplateInsideTheListIsHiddenButNeverHandedOut) {
  templ->SetParent(list);
  templ->SetActive(true);  // the first row of the list serves as the template
  Fill(2);
  pool->CollectChildren(list);
  // The list has two pooled rows plus the template, so the third request shows whether the
  // template is mistaken for a free row. A new copy must be made instead.
  const std::vector<engine::SceneObject*> again = Fill(3);
  for (auto* row : again) EXPECT_NE(row, templ);
  EXPECT_FALSE(templ->activeSelf());
}

TEST_F(PoolFixture, PoolsAreKeyedByName) {
  engine::SceneObject* coinTempl = MakeRowTemplate("Coin");
  engine::SceneObject* row = pool->Create(templ, list);
  pool->Collect(row);
  engine::SceneObject* coin = pool->Create(coinTempl, list);
  EXPECT_NE(coin, row);
  EXPECT_EQ(coin->name(), "Coin");
  pool->Collect(coin);
  EXPECT_EQ(pool->aviavle["Row"].size(), 1u);
  EXPECT_EQ(pool->aviavle["Coin"].size(), 1u);

  // The keyed form: at a world position under the pool's own object.
  EXPECT_EQ(pool->Create("Coin", coinTempl, engine::Vec2{7, 8}), coin);
  // Without a parent argument the object goes under the pool's own object.
  EXPECT_EQ(coin->parent(), pool->gameObject());
  EXPECT_EQ(ExGameObject::Position(coin), (engine::Vec2{7, 8}));
  EXPECT_EQ(pool->Create(templ), row);
  EXPECT_TRUE(pool->aviavle["Coin"].empty()) << "an emptied stack stays";
}

TEST_F(PoolFixture, KeyedCreateKeepsTheWorldPositionUnderAScaledParent) {
  engine::SceneObject* cell = engine::CreateObject("cell");
  cell->transform.position = {10, -4};
  cell->transform.localScale = {2, 0.5f};
  engine::SceneObject* b = pool->Create("Row", templ, engine::Vec2{12, -3}, cell);
  EXPECT_EQ(b->parent(), cell);
  // The local position undoes the parent's offset and scale: (12 - 10) / 2 = 1 and (-3 + 4) / 0.5
  // = 2.
  EXPECT_EQ(b->transform.position, (engine::Vec2{1, 2}));
  EXPECT_EQ(ExGameObject::Position(b), (engine::Vec2{12, -3}));
}

TEST_F(PoolFixture, CloneSuffixIsCutFromHandedOutNames) {
  engine::SceneObject* clone = engine::CreateObject("Row(Clone)");
  // Filed under its full name, so the key below must include the suffix. The name is cut when the
  // object is handed out.
  pool->Collect(clone);
  engine::SceneObject* got = pool->Create("Row(Clone)", templ, engine::Vec2{});
  EXPECT_EQ(got, clone);
  EXPECT_EQ(got->name(), "Row");
}

TEST_F(PoolFixture, NothingToCollectOrCopyFromIsHarmless) {
  // The cast selects the overload for a single object.
  pool->Collect(static_cast<engine::SceneObject*>(nullptr));
  pool->CollectChildren(nullptr);
  ExGameObject::GameObjectPoolCollect(nullptr);
  // None of these calls may leave an entry behind, not even an empty stack.
  EXPECT_TRUE(pool->aviavle.empty());
  EXPECT_EQ(pool->Create(nullptr, list), nullptr);
  EXPECT_EQ(pool->FindUseable("Row"), nullptr);
  engine::Destroy(list);
  EXPECT_EQ(pool->Create(templ, list), nullptr) << "nothing is attached to a destroyed parent";
}

TEST_F(PoolFixture, DestroyedObjectsAreNeverHandedOut) {
  engine::SceneObject* a = pool->Create(templ, list);
  engine::SceneObject* b = pool->Create(templ, list);
  pool->Collect(a);
  pool->Collect(b);
  engine::Destroy(b);  // destroyed, not yet freed
  engine::SceneObject* got = pool->Create(templ, list);
  // b was collected last and lies on top of the stack, but it is already destroyed, so Create must
  // go past it to a.
  EXPECT_EQ(got, a);
  EXPECT_FALSE(got->destroyed());

  // Pooled rows of a list that is destroyed go with it, freed at the end of the frame.
  pool->Collect(a);
  engine::Destroy(list);
  // The step frees the list with its pooled row, so the pool must not touch its old pointer to a
  // in the Create that follows.
  engine::FrameLoop::Step(0.01f);
  engine::SceneObject* fresh = pool->Create(templ, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->destroyed());
  // A null parent means the pool's own object.
  EXPECT_EQ(fresh->parent(), pool->gameObject());
}

TEST_F(PoolFixture, SceneReloadStartsWithAnEmptyPool) {
  engine::SceneManager::RegisterScene("PoolTestScene", [](engine::Scene& s) { s.CreateObject("pool holder"); });
  engine::SceneManager::LoadSceneNow("PoolTestScene");
  GameObjectPool* first = GameObjectPool::Instance();
  engine::SceneObject* t = MakeRowTemplate("Row");
  engine::SceneObject* old = first->Create(t, nullptr);
  first->Collect(old);
  ASSERT_EQ(first->aviavle["Row"].size(), 1u);

  // Loading the scene again ends the life of its objects, so first, t and old must not be used
  // from here on. The template is built anew for the same reason.
  engine::SceneManager::LoadSceneNow("PoolTestScene");
  GameObjectPool* second = GameObjectPool::Instance();
  EXPECT_TRUE(second->aviavle.empty());
  engine::SceneObject* t2 = MakeRowTemplate("Row");
  engine::SceneObject* fresh = second->Create(t2, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->scene(), engine::SceneManager::ActiveScene());
  EXPECT_FALSE(fresh->destroyed());
}

TEST_F(PoolFixture, ComponentWithoutCopyFunctionIsLeftOffWithAnError) {
  templ->AddComponent<Uncopyable>();
  std::vector<std::string> errors;
  const auto token = engine::LogStream().Subscribe(
      [&](const std::string& message, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Error) errors.push_back(message);
      });
  engine::SceneObject* row = pool->Create(templ, list);
  // The callback refers to the local errors vector, so it is removed before that vector goes out
  // of scope.
  engine::LogStream().Unsubscribe(token);
  EXPECT_EQ(row->GetComponent<Uncopyable>(), nullptr);
  EXPECT_NE(row->GetComponent<RowView>(), nullptr);
  // One error for the one component that could not be copied, with the template's name in it so
  // the object can be found.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Row"), std::string::npos);
}

TEST_F(PoolFixture, DelayedCollectWaitsGameTimeAndSurvivesADestroyedObject) {
  engine::SceneObject* a = pool->Create(templ, list);
  engine::SceneObject* b = pool->Create(templ, list);
  pool->Collect(a, 0.5f);
  pool->Collect(b, 0.5f);
  engine::Destroy(b);
  // Four steps make 0.4 s, short of the 0.5 s delay; the three below bring it to 0.7 s. Staying
  // clear of exactly 0.5 keeps float rounding out of the result.
  for (int i = 0; i < 4; ++i) engine::FrameLoop::Step(0.1f);
  EXPECT_TRUE(a->activeSelf());
  for (int i = 0; i < 3; ++i) engine::FrameLoop::Step(0.1f);
  EXPECT_FALSE(a->activeSelf());
  // Just a is pooled: b was destroyed while its collection was pending, and that must be dropped
  // without an entry.
  EXPECT_EQ(pool->aviavle["Row"].size(), 1u);
}

TEST(ExGameObjectRandom, PicksFromTheListAndNothingFromAnEmptyOne) {
  engine::Rng rng(7);
  std::vector<std::string> none;
  // An empty list gives a null pointer, so callers have to check before they read the result.
  EXPECT_EQ(ExGameObject::Random(none, rng), nullptr);
  std::vector<std::string> one{"唯一"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(*ExGameObject::Random(one, rng), "唯一");
  std::vector<int> many{1, 2, 3};
  bool seen[3] = {false, false, false};
  // Values 1 to 3 mark slots 0 to 2. Missing a given value in 200 even draws has a chance of
  // (2/3)^200, about 10^-35.
  for (int i = 0; i < 200; ++i) seen[*ExGameObject::Random(many, rng) - 1] = true;
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(BaseClone, GameDataCopySharesNothingWithTheLiveRecord) {
  GameData live;
  live.money = "100";
  live.playerTroops.resize(1);
  auto cell = std::make_shared<CellData>();
  cell->buildingID = "农田";
  live.cellDataListNew.push_back(cell);
  // A null cell must stay null at the same index, so the copy's positions match the original's.
  live.cellDataListNew.push_back(nullptr);

  GameData copy = ExGameObject::BaseClone(live);
  ASSERT_EQ(copy.cellDataListNew.size(), 2u);
  // Copying a shared pointer would give the same cell in both records, so the addresses have to
  // differ.
  EXPECT_NE(copy.cellDataListNew[0], cell);
  EXPECT_EQ(copy.cellDataListNew[0]->buildingID, "农田");
  EXPECT_EQ(copy.cellDataListNew[1], nullptr);

  copy.cellDataListNew[0]->buildingID = "伐木场";
  copy.money = "5";
  EXPECT_EQ(cell->buildingID, "农田");
  EXPECT_EQ(live.money, "100");
  // Edits to the live side come after edits to the copy, so sharing in either direction is caught.
  cell->buildingLevel = 9;
  live.playerTroops.clear();
  EXPECT_EQ(copy.cellDataListNew[0]->buildingLevel, 0);
  EXPECT_EQ(copy.playerTroops.size(), 1u);
}

TEST(BaseClone, ListsOfSharedRecordsAreCopiedElementByElement) {
  std::vector<std::shared_ptr<CellData>> cells{std::make_shared<CellData>(), nullptr};
  auto copy = ExGameObject::BaseClone(cells);
  ASSERT_EQ(copy.size(), 2u);
  // Copying the vector alone would duplicate the pointers, and this write would reach the original
  // cell.
  copy[0]->buildingLevel = 3;
  EXPECT_EQ(cells[0]->buildingLevel, 0);
  EXPECT_EQ(copy[1], nullptr);
}

}  // namespace
