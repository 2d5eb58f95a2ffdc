/*
 * Checks a hand-edited web host setting against a narrow grammar of plain http and https
 * addresses, and builds the program's page addresses on it. WebHostOf trims white space and
 * trailing slashes, then keeps the result only if IsPlainAddress accepts it, else returns
 * kDefaultWebHost. The Preferences overload of WebAddress passes the setting through WebHostOf
 * before a page path is appended.
 */
#include "app/web_links.h"

#include "app/preferences.h"

#include <cctype>

namespace quillaby {

namespace {

bool IsHostChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// Letters, digits and the few marks a path segment needs; no '%', '?', '#', '@' or spaces.
bool IsPathChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
           c == '~' || c == '/';
}

bool IsPlainAddress(const std::string& text)
{
    std::size_t at = 0;
    if (text.starts_with("https://"))
        at = 8;
    else if (text.starts_with("http://"))
        at = 7;
    else
        return false;
    const std::size_t hostStart = at;
    while (at < text.size() && IsHostChar(text[at]))
        ++at;
    const std::string host = text.substr(hostStart, at - hostStart);
    if (host.empty() || host.front() == '.' || host.front() == '-' ||
        host.find("..") != std::string::npos)
        return false;
    if (at < text.size() && text[at] == ':') {
        const std::size_t portStart = ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        if (at == portStart || at - portStart > 5)
            return false;
    }
    if (at < text.size() && text[at] != '/')
        return false;
    for (; at < text.size(); ++at)
        if (!IsPathChar(text[at]))
            return false;
    return text.find("/..") == std::string::npos;
}

} // namespace

std::string WebHostOf(const std::string& setting)
{
    std::string host = setting;
    while (!host.empty() && std::isspace(static_cast<unsigned char>(host.back())))
        host.pop_back();
    while (!host.empty() && std::isspace(static_cast<unsigned char>(host.front())))
        host.erase(host.begin());
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return IsPlainAddress(host) ? host : std::string(kDefaultWebHost);
}

std::string WebAddress(WebLink link, const std::string& host)
{
    switch (link) {
    case WebLink::Tutorial:
        return host + "/tutorial/";
    case WebLink::HomePage:
        return host + "/";
    case WebLink::UpdateCheck:
        break;
    }
    // Reached for UpdateCheck, and for any value outside the cases above. With kVersionNumber
    // 20000 the address ends in "&ver=20000".
    return host + "/check.aspx?prod=Quillaby&ver=" + std::to_string(kVersionNumber);
}

std::string WebAddress(WebLink link, const Preferences* preferences)
{
    const std::string setting =
        preferences ? preferences->ValueOr(prefs::kMainWindow, prefs::kWebHost, kDefaultWebHost)
                    : std::string(kDefaultWebHost);
    return WebAddress(link, WebHostOf(setting));
}

} // namespace quillaby
