#include "platform/temporary_files.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <cerrno>
#include <filesystem>

#if defined(_WIN32)
#include <cstdio>
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace quillaby {
namespace {

// Slots live in blocks that are never freed, so a handler walking them never meets freed
// memory. A slot owns its path string; whoever exchanges it out (the owner releasing it, or a
// handler removing the file) is the only one to touch that string afterwards.
using Slot = std::atomic<char*>;
constexpr std::size_t kBlockSlots = 1024;

struct Block
{
    std::array<Slot, kBlockSlots> slots{};
    Block* next = nullptr;
};

std::atomic<Block*> g_blocks{nullptr};

std::mutex& FreeLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<Slot*>& FreeSlots()
{
    static std::vector<Slot*> slots;
    return slots;
}

Slot* TakeSlot()
{
    const std::lock_guard lock(FreeLock());
    std::vector<Slot*>& free = FreeSlots();
    if (free.empty()) {
        auto* block = new Block;
        for (Slot& slot : block->slots)
            free.push_back(&slot);
        block->next = g_blocks.load();
        g_blocks.store(block); // published whole: the handler sees it complete or not at all
    }
    Slot* slot = free.back();
    free.pop_back();
    return slot;
}

void RemoveFile(const char* path) noexcept
{
#if defined(_WIN32)
    std::remove(path);
#else
    ::unlink(path);
#endif
}

long ProcessId()
{
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

bool ProcessRunning([[maybe_unused]] long id)
{
#if defined(_WIN32)
    return false; // no cheap check there yet: a leftover is taken as stale
#else
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
#endif
}

extern "C" void RemoveAndEnd(int signal)
{
    RemoveTemporaryFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& path)
{
    char* copy = static_cast<char*>(std::malloc(path.size() + 1));
    if (!copy)
        return; // unlisted: the file is still removed by its writer, only not on a signal
    std::memcpy(copy, path.c_str(), path.size() + 1);
    Slot* slot = TakeSlot();
    slot->store(copy);
    m_slot = slot;
}

void TemporaryFile::Release()
{
    if (!m_slot)
        return;
    Slot* slot = static_cast<Slot*>(m_slot);
    m_slot = nullptr;
    std::free(slot->exchange(nullptr));
    const std::lock_guard lock(FreeLock());
    FreeSlots().push_back(slot);
}

void RemoveTemporaryFiles() noexcept
{
    for (Block* block = g_blocks.load(); block; block = block->next)
        for (Slot& slot : block->slots)
            if (char* path = slot.exchange(nullptr))
                RemoveFile(path); // the string is left to the process's end
}

void RemoveTemporaryFilesOnSignals()
{
    std::signal(SIGINT, RemoveAndEnd);
    std::signal(SIGTERM, RemoveAndEnd);
}

std::string TemporaryTag(const std::string& targetName)
{
    return "~" + std::to_string(ProcessId()) + "~" + targetName;
}

int RemoveStaleTemporaries(const std::string& folder, const std::string& targetName)
{
    namespace fs = std::filesystem;
    const std::string prefix = kTemporaryPrefix;
    const std::string tail = "~" + targetName;
    std::error_code ec;
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        // ".qb" + six characters + "~" + digits + "~" + the target's name, nothing else.
        const std::size_t idAt = prefix.size() + 7;
        if (name.size() <= idAt + tail.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name[idAt - 1] != '~' ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        const std::string id = name.substr(idAt, name.size() - tail.size() - idAt);
        if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long process = std::stol(id);
        if (process == ProcessId() || ProcessRunning(process))
            continue;
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
            continue;
        if (fs::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

} // namespace quillaby
