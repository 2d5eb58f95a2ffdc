#pragma once

#include <string>

namespace quillaby {

class Preferences;

// 2.0.0 as the maker's pages know it: major * 10000 + minor * 100 + release.
inline constexpr unsigned kVersionNumber = 20000;
inline constexpr const char* kVersionText = "2.0.0";

// Where the maker's pages live unless the preferences name another host.
inline constexpr const char* kDefaultWebHost = "https://quillaby.example.org";

namespace prefs {
// Under the main window's path; absent from a fresh file, so the default above applies.
inline constexpr const char* kWebHost = "WebHost";
} // namespace prefs

enum class WebLink
{
    Tutorial,
    HomePage,
    UpdateCheck
};

// The host setting when it is a plain http or https address (scheme, host name, optional port
// and path, nothing else), without a trailing slash; otherwise the default. The addresses are
// handed to the desktop's browser, so a hand-edited setting must not smuggle in a query, a user
// name, another scheme or characters a browser would read differently.
std::string WebHostOf(const std::string& setting);

// The full address of a link on `host` (already checked by WebHostOf).
std::string WebAddress(WebLink link, const std::string& host);

// The address with the host taken from the preferences (null: the default host).
std::string WebAddress(WebLink link, const Preferences* preferences);

} // namespace quillaby
