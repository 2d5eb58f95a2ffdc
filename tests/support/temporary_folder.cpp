/*
 * Creates a directory for one test under the system temp folder, named from the running gtest
 * suite and test, `extra` and a random number, and deletes it with all its contents when the
 * object is destroyed.
 */
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <random>

namespace quillaby::test {

TemporaryFolder::TemporaryFolder(const std::string& extra)
{
    std::string name = "quillaby-test";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("-") + test->test_suite_name() + "-" + test->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::random_device random;
    m_path =
        std::filesystem::temp_directory_path() / (name + extra + "-" + std::to_string(random()));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TemporaryFolder::~TemporaryFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace quillaby::test
