#pragma once

#include "support/temporary_folder.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace quillaby::test {

struct CliResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct CliContext
{
    std::filesystem::path cwd;   // the working folder; the test's own when empty
    std::filesystem::path input; // standard input; /dev/null when empty
    // Variables set for the program, NAME=value each; the rest of the environment is kept.
    std::vector<std::string> environment = {};
};

// Runs the real quillaby-cli binary with the arguments; stdout and stderr are captured.
CliResult RunCli(const std::vector<std::string>& args, const CliContext& context = {});

// Cursors written into `folder` for the command line to read, each shaped like a kind of file
// users bring: a 4-bit "Spinning Coin" of 9 steps over 8 frames, all 3 jiffies long, hotspot
// (16, 16); a 4-bit drum of 4 steps of 10 jiffies; a 32-bit "aero_working.ani" of 5 steps of
// different lengths, hotspot (5, 2).
std::string WriteCoin(const TemporaryFolder& folder);
std::string WriteDrum(const TemporaryFolder& folder);
std::string WriteAero(const TemporaryFolder& folder);

std::string CorpusFile(const std::string& relative);

// What `info` printed, parsed; a failed test and null when it is not JSON.
nlohmann::json JsonOf(const CliResult& result);

} // namespace quillaby::test
