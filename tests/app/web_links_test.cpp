// The maker's web addresses: the fixed update path, and what a hand-edited host setting may be.
#include "app/web_links.h"

#include "app/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

TEST(WebLinks, TheUpdateCheckCarriesTheProductAndTheVersionNumber)
{
    const std::string address = WebAddress(WebLink::UpdateCheck, nullptr);
    EXPECT_EQ(address, std::string(kDefaultWebHost) + "/check.aspx?prod=Quillaby&ver=20000");
    EXPECT_TRUE(address.ends_with("/check.aspx?prod=Quillaby&ver=20000"));
    EXPECT_EQ(WebAddress(WebLink::HomePage, nullptr), std::string(kDefaultWebHost) + "/");
    EXPECT_EQ(WebAddress(WebLink::Tutorial, nullptr), std::string(kDefaultWebHost) + "/tutorial/");
}

TEST(WebLinks, OnlyAPlainHttpAddressIsTakenAsTheHost)
{
    const std::string fallback = kDefaultWebHost;
    const struct
    {
        const char* setting;
        std::string host;
    } cases[] = {
        {"https://cursors.example.net", "https://cursors.example.net"},
        {" http://localhost:8080/mirror/ ", "http://localhost:8080/mirror"},
        {"https://example.net/a_b/~c", "https://example.net/a_b/~c"},
        {"", fallback},
        {"example.net", fallback},
        {"file:///etc/passwd", fallback},
        {"javascript:alert(1)", fallback},
        {"https://", fallback},
        {"https://user:secret@example.net", fallback},
        {"https://example.net?x=1", fallback},
        {"https://example.net/#top", fallback},
        {"https://example.net/a b", fallback},
        {"https://example.net/%2e%2e", fallback},
        {"https://example.net/../other", fallback},
        {"https://example.net:99999999", fallback},
        {"https://.example.net", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebHostOf(c.setting), c.host) << c.setting;
}

TEST(WebLinks, TheHostComesFromThePreferences)
{
    const fs::path file = fs::temp_directory_path() / "quillaby-web-links-test.xml";
    fs::remove(file);
    Preferences preferences(file.string());
    EXPECT_EQ(WebAddress(WebLink::HomePage, &preferences), std::string(kDefaultWebHost) + "/");
    preferences.SetValue(prefs::kMainWindow, prefs::kWebHost, "http://mirror.example.com/");
    EXPECT_EQ(WebAddress(WebLink::UpdateCheck, &preferences),
              "http://mirror.example.com/check.aspx?prod=Quillaby&ver=20000");
}

} // namespace
} // namespace quillaby
