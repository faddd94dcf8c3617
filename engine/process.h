// Child processes: finding a program on PATH and starting it with plain arguments, never through a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine::process {

/// The first executable file called name in the folders of PATH; empty when there is none. A name with a
/// slash is not looked up.
std::filesystem::path FindOnPath(const std::string& name);

/// Starts program with args (argv[1] on) and the current environment, without waiting for it. Each
/// argument reaches the program as one argument, whatever characters it holds. Finished children are
/// reaped by later calls. False, with the reason in *error, when the program could not be started.
bool Spawn(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error = nullptr);

/// Reaps the children started by Spawn that have ended; returns how many are still running.
int ReapChildren();

}  // namespace engine::process
