// The process-wide state that outlives a scene (registries, caches, settings, threads), and the one reset
// that puts all of it back as it was when the process started.
#pragma once

#include <string>
#include <vector>

namespace engine {

/// The order of the reset. Threads stop first (they publish into state); then the scenes go, while the
/// state their objects' OnDestroy still reads is there; then the registries, caches and records; last the
/// settings (paths, preferences, clocks).
enum class ResetStage : int { Threads, Scenes, State, Settings };

/// Registers how to put one piece of process state back. The file that owns the piece registers it from a
/// namespace-scope initialiser: `const bool kReset = engine::RegisterReset(ResetStage::State, "what", [] {…});`.
/// Returns true.
bool RegisterReset(ResetStage stage, const char* what, void (*reset)());

/// Puts every registered piece back, stage by stage, in registration order within a stage. Tests run it
/// around every test; nothing in the game calls it.
void ResetProcessState();

/// What is registered, in the order the reset runs ("stage: what").
std::vector<std::string> RegisteredResets();

}  // namespace engine
