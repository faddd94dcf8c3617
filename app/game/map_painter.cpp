// The map's drawing: one tile per cell, a sign for a resource, a tile with its name for a building.
#include "app/game/map_painter.h"

#include <algorithm>
#include <cmath>

#include "city/building.h"
#include "city/buildable.h"
#include "city/level_text.h"
#include "city/map.h"
#include "city/map_lod.h"
#include "city/map_visuals.h"
#include "city/player_control.h"
#include "core/game_object_pool.h"
#include "engine/scene.h"

namespace game {

namespace {

// Paints the map in passes, each lying over the one before: cells with their building or resource
// sign, level numbers and link signs, link lines, carriers, and last the highlighted cell. It only
// reads the live managers and keeps no state of its own. An absent manager just drops its pass,
// while a missing or unfinished map stops the whole painting. Text and the level pass depend on
// the near look. A tile of 0.96 leaves a gap of 0.04 between neighbouring cells one unit apart.
constexpr float kCell = 0.96f;      ///< a cell's tile, world units (a thin gap shows the grid)
// Multiplied by the object's own scale when drawn, so a building at scale 0.5 gets a tile of 0.39.
constexpr float kBuilding = 0.78f;  ///< a building's tile

Color CellColor(CellType t) {
  switch (t) {
    case CellType::TreeCell: return Color::FromBytes(0x2E, 0x7D, 0x32);
    case CellType::CowCell: return Color::FromBytes(0xA1, 0x88, 0x7F);
    case CellType::StoneCell: return Color::FromBytes(0x78, 0x90, 0x9C);
    case CellType::SheepCell: return Color::FromBytes(0xC5, 0xE1, 0xA5);
    case CellType::HorseCell: return Color::FromBytes(0x8D, 0x6E, 0x63);
    case CellType::CoalCell: return Color::FromBytes(0x42, 0x42, 0x42);
    case CellType::OilCell: return Color::FromBytes(0x37, 0x47, 0x4F);
    default: return Color::FromBytes(0x7C, 0xB3, 0x42);
  }
}

/// The letter of a resource sign.
const char* SignLetter(CellType t) {
  switch (t) {
    case CellType::TreeCell: return "树";
    case CellType::CowCell: return "牛";
    case CellType::StoneCell: return "石";
    case CellType::SheepCell: return "羊";
    case CellType::HorseCell: return "马";
    case CellType::CoalCell: return "煤";
    case CellType::OilCell: return "油";
    default: return "";
  }
}

// Multiplies channel by channel, alpha included: white leaves the colour as it is, and a
// half-transparent tint halves the opacity.
Color Tint(Color c, Color by) { return Color(c.r * by.r, c.g * by.g, c.b * by.b, c.a * by.a); }

/// The placed building or centre building on a cell.
const Buildable* StandingOn(const Cell* cell) {
  // The cell's own pointer wins. Otherwise its direct children are searched and the first active
  // one with a Buildable counts, which finds centre buildings that the pointer does not name.
  if (cell->currentBuilding != nullptr) return cell->currentBuilding;
  for (const engine::SceneObject* ch : cell->gameObject()->children())
    if (!ch->destroyed() && ch->activeSelf())
      if (const auto* b = ch->GetComponent<Buildable>()) return b;
  return nullptr;
}

/// The rows and columns of the grid the camera can see, a cell wider each way: a late city's map is walked
/// only where it shows (each frame is checked for changes, at rest too).
struct CellSpan {
  int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};
CellSpan SeenCells(const Map& map, const engine::Camera& cam) {
  if (map.xOff == 0 || map.yOff == 0) return {0, map.size - 1, 0, map.size - 1};
  // Inverse of the cell's place: pos = off × (size / 2 - index).
  const float half = static_cast<float>(map.size) * 0.5f;
  const engine::Vec2 lo = cam.worldMin(), hi = cam.worldMax();
  auto range = [&](float a, float b, float off, int32_t& from, int32_t& to) {
    const float i0 = half - a / off, i1 = half - b / off;
    from = std::max(0, static_cast<int32_t>(std::floor(std::min(i0, i1))) - 1);
    to = std::min(map.size - 1, static_cast<int32_t>(std::ceil(std::max(i0, i1))) + 1);
  };
  CellSpan s;
  range(lo.x, hi.x, map.xOff, s.x0, s.x1);
  range(lo.y, hi.y, map.yOff, s.y0, s.y1);
  return s;
}

// Tests the whole parent chain, so an object under a switched-off parent counts as hidden even if
// it is itself active.
bool Live(const engine::SceneObject* o) { return o != nullptr && !o->destroyed() && o->activeInHierarchy(); }

}  // namespace

void PaintMap(engine::WorldPainter& p) {
  const Map* map = Map::InstanceIfAny();
  if (map == nullptr || !map->isMapGenerateDone) return;
  const MapLod* lod = MapLod::InstanceIfAny();
  const bool near = lod == nullptr || lod->nearShown();
  const CellSpan span = SeenCells(*map, p.camera());
  for (int32_t x = span.x0; x <= span.x1; ++x)
  for (int32_t y = span.y0; y <= span.y1; ++y) {
    const Cell* c = map->CellAt(x, y);
    if (c == nullptr || c->destroyed()) continue;
    if (!p.Visible(c->pos, {1, 1})) continue;
    p.FillRect(c->pos, {kCell, kCell}, CellColor(c->type));
    if (const Buildable* b = StandingOn(c)) {
      const float s = kBuilding * b->gameObject()->transform.localScale.x;
      Color color = Color::FromBytes(0xB7, 0x95, 0x6B);
      if (const auto* placed = dynamic_cast<const Building*>(b)) {
        color = mapvisuals::BuildingTileColor(placed->functionType());
        if (placed->spriteRenderer != nullptr) color = Tint(color, placed->spriteRenderer->color);
        if (placed->isIndustary) p.FillRect({c->pos.x - 0.3f, c->pos.y + 0.3f}, {0.16f, 0.16f}, Color::FromBytes(0x42, 0x42, 0x42));
      } else if (b->bulidngID() == "领主大厅") {
        color = Color::FromBytes(0xF2, 0xD4, 0x8A);
      } else {
        color = Color::FromBytes(0xE5, 0x73, 0x73);
      }
      p.FillRect(c->pos, {s, s}, color);
      if (near)
        p.Label({c->pos.x, c->pos.y - 0.12f}, b->bulidngName().empty() ? b->bulidngID() : b->bulidngName(), 0.2f,
                mapvisuals::LabelOnTile(color));
    } else if (Live(c->sighGo)) {
      p.FillRect(c->pos, {0.42f, 0.42f}, Color(0, 0, 0, 0.25f));
      if (near) p.Label(c->pos, SignLetter(c->type), 0.3f);
    }
  }
  // The level numbers over the buildings and the link signs of the building window.
  if (const LevelTextMgr* texts = LevelTextMgr::InstanceIfAny(); texts != nullptr && near) {
    for (const engine::SceneObject* o : texts->gameObject()->children()) {
      if (!Live(o)) continue;
      const engine::Vec2 at = ExGameObject::Position(o);
      if (!p.Visible(at, {1, 1})) continue;
      if (const auto* t = o->GetComponent<BuildingLevelText>()) {
        p.Label({at.x + 0.28f, at.y + 0.3f}, std::to_string(t->shown), 0.2f, Color::FromBytes(0xFF, 0xF5, 0x9D));
      } else {
        p.OutlineRect(at, {0.9f, 0.9f}, Color::FromBytes(0x7B, 0xED, 0x9F), 3);
      }
    }
  }
  // The building window's link lines, then the carriers travelling along them.
  if (const LineMgr* lines = LineMgr::Find(); lines != nullptr) {
    for (const engine::SceneObject* o : lines->gameObject()->children()) {
      if (!Live(o)) continue;
      if (const auto* l = o->GetComponent<LinkLine>()) p.Line(l->from, l->to, l->startColor, 3);
    }
  }
  if (const CarrierManager* carriers = CarrierManager::InstanceIfAny(); carriers != nullptr) {
    for (const engine::SceneObject* o : carriers->gameObject()->children()) {
      if (!Live(o) || o->GetComponent<Carrier>() == nullptr) continue;
      const engine::Vec2 at = ExGameObject::Position(o);
      p.FillRect(at, {0.22f, 0.22f}, Color::FromBytes(0xFF, 0xE0, 0x82));
      p.OutlineRect(at, {0.22f, 0.22f}, Color::FromBytes(0x5D, 0x40, 0x37), 1);
    }
  }
  if (const PlayerControl* control = PlayerControl::InstanceIfAny(); control != nullptr && Live(control->hilightCell))
    p.OutlineRect(control->hilightCell->transform.position, {kCell, kCell}, Color::FromBytes(0xF9, 0xCA, 0x24), 3);
}

}  // namespace game
