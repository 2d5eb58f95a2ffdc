// quillaby-cli: the headless face of the editor's own code paths.
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "platform/temporary_files.h"

#include <string>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

// A command reads, copies and decodes a whole document, tens of megabytes touched once each;
// on virtual machines a fault per 4 KiB page costs more than the work on it. So the heap is
// grown in one reserved piece that the kernel may back with 2 MiB pages, and is kept rather
// than handed back between documents. Memory that is never touched is never charged.
void PreferLargePages()
{
    constexpr std::size_t kReserve = std::size_t{256} << 20;
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kReserve / 2));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
    mallopt(M_TOP_PAD, static_cast<int>(kReserve));
    const auto begin = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // One allocation past the current top makes the heap take the whole reserve at once.
    void* volatile grow = std::malloc(kLargePage); // volatile: the pair must not be elided
    std::free(grow);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    if (end > first + kLargePage)
        madvise(reinterpret_cast<void*>(first), (end - first) & ~(kLargePage - 1), MADV_HUGEPAGE);
}

} // namespace
#endif

int main(int argc, char** argv)
{
#if defined(__linux__) && defined(__GLIBC__)
    PreferLargePages();
#endif
    quillaby::cli::CatchInterrupts();
    return quillaby::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
}
