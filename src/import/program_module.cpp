/*
 * Finds a program module's shared library, loads it once per run and hands back the table its
 * entry point returns. LoadProgramModule caches tables by file name under a mutex; on a miss,
 * FindAndLoad walks the paths from Candidates in order, and TryLoad opens the library and checks
 * the table's leading 32-bit version against the one expected. A non-empty environment variable
 * replaces the whole search with the single path it names.
 */
#include "import/program_module.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quillaby {
namespace {

// The running executable's folder, or an empty path when it cannot be had; a name that fills the
// whole buffer may be cut short, so it also gives empty.
std::filesystem::path ProgramFolder()
{
    std::error_code error;
#ifdef _WIN32
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return {};
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
#else
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
#endif
}

// Order: the program's folder, then lib/quillaby2 beside that folder, then the build folder; with
// no program folder only the build folder remains, and the list may be empty.
std::vector<std::filesystem::path> Candidates(const ProgramModule& module)
{
    if (const char* chosen = std::getenv(module.variable); chosen && *chosen)
        return {chosen};
    std::vector<std::filesystem::path> candidates;
    const auto folder = ProgramFolder();
    if (!folder.empty()) {
        candidates.push_back(folder / module.file);
        candidates.push_back(folder.parent_path() / "lib" / "quillaby2" / module.file);
    }
    if (module.buildFolder)
        candidates.push_back(std::filesystem::path(module.buildFolder) / module.file);
    return candidates;
}

const void* TryLoad(const ProgramModule& module, const std::filesystem::path& path,
                    std::string& problem)
{
    using Entry = const void* (*)();
#ifdef _WIN32
    HMODULE handle = LoadLibraryW(path.c_str());
    if (!handle) {
        problem = "cannot be loaded";
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(GetProcAddress(handle, module.entryPoint));
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        problem = why ? why : "cannot be loaded";
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(handle, module.entryPoint));
#endif
    const void* table = entry ? entry() : nullptr;
    // A missing entry point, a null table or a different leading version all fail with the same
    // message.
    if (!table || *static_cast<const std::uint32_t*>(table) != module.version) {
        problem = path.string() + " is not a matching " + module.kind + " module of this program";
        return nullptr;
    }
    // Stays loaded for the rest of the run: the same kind of input may come again.
    return table;
}

// Missing candidates are skipped only when there are several, so a single one, such as the path
// the variable names, reports its own load error. The first existing candidate decides: if it
// fails, the rest are not tried.
const void* FindAndLoad(const ProgramModule& module, std::string& problem)
{
    const auto candidates = Candidates(module);
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (candidates.size() > 1 && !std::filesystem::exists(candidate, error))
            continue;
        return TryLoad(module, candidate, problem);
    }
    problem = std::string(module.file) + " was not found beside the program";
    return nullptr;
}

} // namespace

const void* LoadProgramModule(const ProgramModule& module, std::string& problem)
{
    // One load a module for the whole run, whichever thread asks first; a failed load is tried
    // again on the next request.
    static std::mutex lock;
    static std::map<std::string, const void*> loaded;
    std::lock_guard guard(lock);
    // A cached table is returned without touching `problem`.
    if (const auto found = loaded.find(module.file); found != loaded.end())
        return found->second;
    const void* table = FindAndLoad(module, problem);
    if (table)
        loaded.emplace(module.file, table);
    return table;
}

} // namespace quillaby
