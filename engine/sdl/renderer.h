// Drawing of one frame: the world through the main camera, then every active canvas's elements.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/camera.h"
#include "engine/sdl/text.h"
#include "engine/ui.h"
#include "engine/ui_world_painter.h"

namespace engine::sdl {

class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, TextPainter& text);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Clears to the camera's background and draws the world and the interface.
  void DrawFrame(const std::function<void(WorldPainter&)>& world, const std::string& composition);
  /// A digest of everything DrawFrame would draw (the world's shapes, every shown element's place, scale,
  /// colours and texts, the caret's blink): the same digest draws the same picture, so a frame with the
  /// last frame's digest need not be drawn again. Costs a walk of the scene, no drawing.
  uint64_t Digest(const std::function<void(WorldPainter&)>& world, const std::string& composition) const;

 private:
  /// Pixel placement of an element: canvas rect × canvas scale, then each object's scale about its centre.
  struct Map {
    float scale = 1;  ///< canvas units to pixels
    float kx = 1, ky = 1, tx = 0, ty = 0;
    SDL_FRect Apply(const Rect& r) const;
  };
  void DrawObject(SceneObject* o, Map map, const Canvas& canvas);
  void DrawImage(const Image& img, const SDL_FRect& r, SceneObject* o);
  void DrawToggle(const Toggle& t, const SDL_FRect& r);
  void DrawSlider(const Slider& s, const SDL_FRect& r);
  void DrawInput(const InputField& f, const SDL_FRect& r, float pxPerUnit);
  void DrawDropdown(const Dropdown& d, const SDL_FRect& r, float pxPerUnit);
  void DrawOpenDropdown();
  void Fill(const SDL_FRect& r, Color c);
  void Outline(const SDL_FRect& r, Color c);
  SDL_Texture* Sprite(const std::string& id);
  void PushClip(const SDL_FRect& r);
  void PopClip();

  SDL_Renderer* renderer_;
  TextPainter& text_;
  std::string composition_;
  std::map<std::string, SDL_Texture*> sprites_;  ///< null: no picture for that id
  std::vector<SDL_Rect> clips_;
  Camera fallback_;  ///< a resting camera for scenes without one
};

}  // namespace engine::sdl
