#pragma once

#include <cstdint>
#include <string>

namespace quillaby {

// A module of this program: libraries that cost a start-up when linked and that only one kind
// of input needs live in one, loaded with the first such input.
struct ProgramModule
{
    const char* file;        // "quillaby-avi.so"
    const char* variable;    // an environment variable that names the module file instead
    const char* buildFolder; // where the build tree puts it, or nullptr
    const char* entryPoint;  // returns the module's table, which starts with its version
    std::uint32_t version;
    const char* kind; // for messages: "AVI" names "a matching AVI module"
};

// Looks for the module beside the program, in the installed library folder, then in the build
// tree, and loads it for the rest of the run. Returns its table, or nullptr with the reason in
// `problem`.
const void* LoadProgramModule(const ProgramModule& module, std::string& problem);

} // namespace quillaby
