// The scripted player: plays a city from a new world (or a save) with a simple fixed strategy, and keeps the
// figures a run reports. Whatever changes the game it does through the player's commands (building,
// upgrading, selling, the market's sales, age missions, research, daily claims, trade orders, war offers,
// sailing lines) and the tutorial's hand-in; windows only where the step is a window's own: the first-run
// teaching, the civilisation chooser, the age-up presentation, the offline reward, and the battle, which
// plays on the battle window and whose result panel takes the choice. It reads the city once per pass.
//
// The strategy, once per economy pass (a visit that finds nothing to do waits up to 4 passes before the
// next), one action at a time:
//  1. Answer what stands in the way: the first-run teaching is closed, the civilisation chooser picks
//     China (the first board), the age-up presentation and the offline reward are confirmed.
//  2. Hand in an age mission whose stock is held (the age-mission command; before the age's last one,
//     which moves the age on, what the points already buy is researched), and the tutorial's step once
//     its goal is met; a step that asks for a building or a level of one is done when that costs a tenth of
//     the money at most.
//  3. Put surplus on the market (the sale command): a resource is sold while its stock
//     passes what the open missions ask plus a reserve of its consumption; a resource the missions or the
//     buildings still need is taken off.
//  4. Deliver the trade orders the stock can fill (in the market window's order, highest payment first),
//     research the first shown technology the points allow, claim finished daily missions (tab by tab)
//     and accept a war offer the army wins four of five trial fights against (the battle's own rules,
//     fought straight through on dice of their own) through the offer command, fighting it on the battle
//     window until its result is dismissed.
//  5. Keep one research building and a training ground of the latest age it can afford (each at most a
//     fifth of the money, with an upkeep already made in surplus that no mission asks for), and upgrade
//     the training ground while a level costs at most a twentieth of the money.
//     Start a sailing line (the sailing command) whose goods are worth more at base prices than what it
//     takes, whose cost the city makes in surplus, and whose sail the fleet still has to spare.
//  6. Build or upgrade for the open mission that would take longest at today's rates (when that is more
//     than a minute of passes): while its producers run below their full rate, what holds them back is
//     followed down (the input they got least of, or manpower, which asks for a camp; when the camp it
//     would buy or upgrade cannot be fed, its food comes first). Of a new producer (on the free fitting
//     cell nearest the lord hall, through the build command) and an upgrade of a placed one (the upgrade
//     command), the one cheapest per unit of that resource is bought when the money allows. When no cell
//     is left for the only kinds that make it, the cheapest building the city can spare on that kind of
//     cell is sold (the sale command).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"

class Building;
class Cell;
class Guide;

namespace game {

/// A building the strategy may buy: a kind to build or a placed one to upgrade.
struct BuildOption {
  std::string id;
  std::vector<Res> incomes;  ///< per pass
  std::vector<Res> costs;    ///< per pass
  int64_t price = 0;         ///< the build price, or the upgrade's
  bool upgrade = false;      ///< an upgrade of a placed building, not a new one
  bool camp = false;         ///< yields manpower
  bool control = false;      ///< yields control force (the city's stability)
};

/// What the strategy buys for.
enum class Need { Resource, Manpower, Control };

/// An age mission as the strategy sees it.
struct MissionNeed {
  std::string resID;
  int64_t amount = 0;
  std::string id{};  ///< what the age-mission command hands in
};

/// How the placed producers of one resource did in the last pass.
struct Producers {
  double full = 0, made = 0;                       ///< of the resource: at full rate, and made
  std::map<std::string, double> inputFull, inputUsed;  ///< of each input: at full rate, and consumed
  bool manpowerShort = false;                      ///< one of them got less manpower than it asked
};

/// The city's state as the strategy reads it.
struct CityView {
  std::map<std::string, Producers> producers;  ///< by the resource they make
  std::map<std::string, int64_t> stock;
  std::map<std::string, double> rate;  ///< per pass: what the open buildings make less what they consume
  std::vector<MissionNeed> missions;   ///< the current age's open missions
  bool manpowerShort = false;
  double manpowerSpare = 0;  ///< the manpower the camps give beyond what the buildings ask
  bool stabilityShort = false;  ///< below 1, which truncates the small outputs to nothing
};

/// The resource to work towards: the open mission that takes longest at today's rate, when that is more than
/// a minute of passes; "" when nothing is wanted.
std::string WantedResource(const CityView& city);

/// Follows a wanted resource down to what holds its producers back: while they make less than their full
/// rate, the input they got least of (or manpower, answered as ""). The resource to buy a producer of.
std::string ResolveInput(const CityView& city, const std::string& want);

/// The option to buy: the cheapest per unit of the resource, or the cheapest camp, or the cheapest
/// control-force building; nullopt when none does.
std::optional<BuildOption> ChooseOption(const std::vector<BuildOption>& options, const std::string& want, Need need);

/// The input of a camp or a control-force building that runs short (without it, it yields nothing); "" when
/// none does.
std::string ShortInput(const CityView& city, const BuildOption& option);

/// The ids of the missions whose stock is held now, in order.
std::vector<std::string> DeliverableMissions(const CityView& city);

/// Whether a resource goes on sale: its stock passes what the open missions ask and a reserve of 60 passes
/// of its consumption.
bool ShouldSell(const CityView& city, const std::string& resID, double consumption);

/// The city as the strategy reads it, with what its buildings consume at full rate, and what the pass's
/// choices pick from: the placed buildings, the free cell of each type nearest the lord hall and the kinds the
/// build list offers.
struct Reading {
  CityView city;
  std::map<std::string, double> consumption;
  std::vector<Building*> placed;  ///< active and not sold, in the city's order
  std::map<CellType, Cell*> free;
  std::vector<std::string> unlocked;
};

/// A placed building as the rule that frees cells sees it.
struct PlacedView {
  std::string id;
  std::vector<Res> made;  ///< what it made in the last pass
  int64_t points = 0;     ///< the manpower it gives at full rate (a camp)
  bool camp = false;      ///< a manpower camp
  bool producer = false;  ///< a work place with outputs
};

/// Whether a building may be sold for its cell: a work place whose every output is made in surplus (the
/// city's rate stays at or above zero without it) and asked by no open mission, or a camp while the
/// manpower has twice its points to spare. Anything else is kept.
bool MaySpare(const CityView& city, const PlacedView& b);

/// A sailing line as the strategy weighs it.
struct LineOption {
  std::string id;
  double gain = 0;            ///< per pass at base prices: its goods' worth less its cost's
  double costAmount = 0;      ///< what it takes a pass
  std::string costRes;
  int32_t sailNeed = 0;
};

/// The line to start: the one of the greatest gain among those that gain, whose cost the city makes in
/// surplus and whose sail fits in what is left; nullopt when none does.
std::optional<LineOption> ChooseLine(const std::vector<LineOption>& lines, const CityView& city, int32_t sailLeft);

/// The figures of a run.
struct AutoPlayStats {
  std::map<std::string, double> ageHours;  ///< the game hour each age was reached
  int64_t builds = 0, upgrades = 0, sales = 0, guideSteps = 0, delivered = 0, researched = 0, claims = 0, orders = 0, wars = 0,
          lines = 0;
  std::string heldBack;  ///< what the last wanted step waited for
};

/// The player. Step it once per frame after `engine::FrameLoop::Step`.
class AutoPlayer {
 public:
  void Step();
  const AutoPlayStats& stats() const { return stats_; }

 private:
  void Think();
  bool Act();
  /// True (and the pass noted) when at least `every` passes went by since `last`.
  bool Due(int64_t& last, int every);
  /// The city at this pass, read once.
  const Reading& Read();
  bool ClearTheWay();
  bool Deliver();
  bool FollowGuide();
  bool WorkOnGuide(const Guide& step);
  bool Sell();
  bool BuildOrUpgrade();
  bool BuildAt(const std::string& id, Cell* cell);
  bool BuildSupport();
  /// One level through the upgrade command; false when it changed nothing.
  bool UpgradeOnce(Building* target);
  bool Research();
  bool ClaimDaily();
  bool DeliverOrders();
  bool War();
  bool Sail();

  AutoPlayStats stats_;
  std::map<const Building*, int64_t> changedAt_;  ///< the pass a building was built or upgraded in
  int64_t lastPass_ = -1;
  int64_t nextThink_ = 0;
  int idlePasses_ = 0;
  int64_t lastSell_ = -1000, lastOrders_ = -1000, lastResearch_ = -1000, lastDaily_ = -1000, lastWar_ = -1000, lastSupport_ = -1000, lastSail_ = -1000;
  Reading reading_;
  int64_t readAt_ = -1;
  int warFrames_ = 0;     ///< frames the war player still gets this turn
  bool warSeen_ = false;  ///< the turn's result has shown
};

}  // namespace game

namespace game {

/// The options of `scripts/autoplay`.
struct AutoplayOptions {
  double hours = 48;
  uint64_t seed = 1;
  std::string dataDir;  ///< empty: a fresh temporary folder, removed at the end
  AgeType until = AgeType::SteamAge;
};

/// Parses the tool's arguments; nullopt with a one-line error on a bad option or value.
std::optional<AutoplayOptions> ParseAutoplayOptions(const std::vector<std::string>& args, std::string& error);

/// Plays from a new world (or the save in the data folder) until the target age or the hours are up,
/// printing one line each game hour and the summary JSON last; 0 when the target age was reached, else 1.
int RunAutoplay(const AutoplayOptions& options, std::ostream& out);

/// The summary JSON of a run.
std::string AutoplaySummary(const AutoPlayStats& stats, double hours, double wallSeconds);

}  // namespace game
