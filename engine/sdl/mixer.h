// The sound backend of the desktop window: the game's clips played through the system's audio device.
#pragma once

#include <memory>
#include <string>

#include "engine/audio.h"

namespace engine::sdl {

/// Opens the audio device (44100 Hz stereo); null with a reason when there is none. Install the result with
/// audio::SetBackend while the window runs; it closes the device when the last reference goes.
std::shared_ptr<audio::Backend> OpenMixer(std::string& error);

}  // namespace engine::sdl
