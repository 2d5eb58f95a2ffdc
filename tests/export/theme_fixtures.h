#pragma once
// Small Windows cursor schemes and hostile folders built by the theme tests.

#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(QUILLABY_HAVE_LIBXCURSOR)
#include <X11/Xcursor/Xcursor.h>
#endif

namespace quillaby::test {

// A 32 x 32 24-bit .cur, black with a white diagonal, its hotspot at (5, 6).
inline std::string TinyCursorFile()
{
    const auto u16 = [](std::string& out, unsigned v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    const auto u32 = [&](std::string& out, unsigned v) {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    };
    std::string image;
    for (unsigned v : {40u, 32u, 64u})
        u32(image, v);
    u16(image, 1);
    u16(image, 24);
    for (int i = 0; i < 6; ++i)
        u32(image, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image += std::string(3, x == 31 - y ? '\xFF' : '\0');
    image += std::string(4 * 32, '\0'); // AND mask: every pixel shown
    std::string file;
    u16(file, 0);
    u16(file, 2);
    u16(file, 1);
    file += std::string{32, 32, 0, 0};
    u16(file, 5);
    u16(file, 6);
    u32(file, static_cast<unsigned>(image.size()));
    u32(file, 22);
    return file + image;
}

inline void WriteCursor(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteText(path, TinyCursorFile());
}

inline void WriteAnimatedCursor(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    DocumentOf(SampleFrame(pf32bit), SampleFrame(pf32bit, 32, 10, 1))->SaveToFile(path);
}

inline void MakeFifo(const std::string& path)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// A file claiming `size` bytes that takes no room: the size is all a reader may trust.
inline void MakeSparse(const std::string& path, off_t size)
{
    WriteText(path, "");
    ASSERT_EQ(::truncate(path.c_str(), size), 0) << path;
}

// Every entry below a folder with its content (a link's target for a link): a folder that
// must stay untouched is compared before and after.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) {
            const auto bytes = Slurp(entry.path().string());
            entries[name] = std::string(bytes.begin(), bytes.end());
        } else
            entries[name] = "<folder>";
    }
    return entries;
}

// A folder beside the test's folder, holding a file, that no theme work may touch.
struct WatchedFolder
{
    std::filesystem::path path;
    explicit WatchedFolder(const TemporaryFolder& beside)
        : path(beside.Path().string() + "-watched")
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        WriteText((path / "keep").string(), "the user's file");
    }
    ~WatchedFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::map<std::string, std::string> before = {{"keep", "the user's file"}};
    bool Untouched() const { return Snapshot(path) == before; }
};

// Runs the work, failing instead of hanging when it waits for a FIFO's writer: after the time
// the FIFOs are opened for writing, which releases a reader blocked on them.
inline void FinishesQuickly(const std::function<void()>& work,
                            const std::vector<std::string>& fifos = {},
                            std::chrono::seconds limit = std::chrono::seconds(10))
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(limit) == std::future_status::timeout) {
        ADD_FAILURE() << "still running after " << limit.count() << " s";
        for (const std::string& fifo : fifos) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    done.get();
}

// Loads the X cursor the way X clients do, through the system's libXcursor; a name that is a
// link is followed as they follow it.
inline void ExpectXcursorLoads(const std::string& path)
{
#if defined(QUILLABY_HAVE_LIBXCURSOR)
    XcursorImages* images = XcursorFilenameLoadImages(path.c_str(), 32);
    ASSERT_NE(images, nullptr) << path;
    EXPECT_GE(images->nimage, 1) << path;
    EXPECT_EQ(images->images[0]->width, 32u) << path;
    XcursorImagesDestroy(images);
#else
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
#endif
}

} // namespace quillaby::test
