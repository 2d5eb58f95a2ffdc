#include "import/install_inf.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

// Where setup takes the file each value names, relative to the install file's folder.
TEST(InstallInf, FindsTheSourceOfEachNamedFile)
{
    const InstallInf inf = ParseInstallInf(
        "[DefaultInstall]\r\nCopyFiles = Scheme.Cur, @\\top.ani, @C:\\far\\drive.cur\r\n"
        "[scheme.cur]\r\n\"..\\base\\Pointer.cur\"\r\nlink.cur, ..\\base\\hand.cur\r\n"
        "\\rooted\\beam.cur\r\n"
        "[Other]\r\n..\\elsewhere\\busy.ani\r\n"
        "[Strings]\r\nCUR_DIR = \"Cursors\\Dark\"\r\npointer = \"pointer.cur\"\r\n"
        "link = \"link.cur\"\r\nlong = \"" +
        std::string(3000, 'x') + "\"\r\n");
    const struct
    {
        const char* value;
        const char* source;
    } cases[] = {
        {"%10%\\%CUR_DIR%\\%pointer%", "../base/Pointer.cur"}, // copied from a sibling folder
        {"%10%\\%CUR_DIR%\\%link%", "../base/hand.cur"},       // under another name
        {"%pointer%", "../base/Pointer.cur"},                  // a bare name, as strings give it
        {"%10%\\%CUR_DIR%\\beam.cur", "rooted/beam.cur"}, // a leading separator: setup's folder
        {"%10%\\%CUR_DIR%\\top.ani", "top.ani"},          // one file named in CopyFiles itself
        {"%10%\\%CUR_DIR%\\drive.cur", "drive.cur"},      // a drive names none of our files
        {"C:\\Windows\\Cursors\\busy.ani", "busy.ani"},   // not in a copy section: beside it
        {"..\\base\\x.cur", "../base/x.cur"},             // a relative path is the source
        {"%24%\\x.cur", "x.cur"},
        {"%10%\\%CUR_DIR%\\", ""},
        {"%long%%long%\\x.cur", ""}, // longer than any path
    };
    for (const auto& c : cases)
        EXPECT_EQ(InfSourcePath(inf, c.value), c.source) << c.value;
}

} // namespace
} // namespace quillaby
