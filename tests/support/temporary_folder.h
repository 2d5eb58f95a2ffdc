#pragma once

#include <filesystem>
#include <string>

namespace quillaby::test {

// A fresh folder for one test, removed afterwards. Named after the running test and a random
// number, since CTest runs the tests side by side and a crashed run may leave one behind.
class TemporaryFolder
{
public:
    // `extra` joins the name, for a test that needs, say, a space in it.
    explicit TemporaryFolder(const std::string& extra = "");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace quillaby::test
