#include "export/cursor_theme.h"

#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

namespace quillaby {

namespace {

using Words = std::vector<std::string>;

// The words of each role as scheme makers name their files, after WordsOf has split them.
struct RoleWords
{
    const char* registryName;
    std::vector<const char*> phrases;
};

const std::vector<RoleWords>& RolePhrases()
{
    static const std::vector<RoleWords> table = {
        {"Arrow", {"arrow", "normal", "pointer", "default", "left ptr", "main"}},
        {"Help", {"help", "helpsel", "question", "question arrow", "whats this"}},
        {"AppStarting",
         {"working", "work", "appstarting", "app starting", "starting", "appstar", "start",
          "background", "working in background", "progress", "half busy", "left ptr watch",
          "arrow busy", "busy arrow"}},
        {"Wait", {"busy", "wait", "hourglass", "hourglas", "watch", "loading", "clock"}},
        {"Crosshair", {"cross", "crosshair", "precision", "tcross"}},
        {"IBeam", {"text", "ibeam", "beam", "i beam", "xterm", "vertical text"}},
        {"NWPen", {"handwriting", "hand writing", "pen", "nwpen", "nw pen", "pencil"}},
        {"No",
         {"unavailable", "unavail", "no", "not allowed", "forbidden", "crossed circle", "no drop"}},
        {"SizeNS", {"vert", "vertical", "ns", "sizens", "size ns", "size ver"}},
        {"SizeWE", {"horz", "horizontal", "horiz", "ew", "we", "sizewe", "size we", "size hor"}},
        {"SizeNWSE",
         {"dgn 1", "diagonal 1", "diag 1", "nwse", "sizenwse", "size nwse", "size fdiag"}},
        {"SizeNESW",
         {"dgn 2", "diagonal 2", "diag 2", "nesw", "sizenesw", "size nesw", "size bdiag"}},
        {"SizeAll", {"move", "sizeall", "size all", "all scroll", "fleur"}},
        {"UpArrow", {"alternate", "alt", "up", "uparrow", "up arrow", "center ptr"}},
        {"Hand", {"link", "hand", "pointing hand"}},
        {"Pin", {"pin", "location"}},
        {"Person", {"person"}},
    };
    return table;
}

// Words that say nothing of the role: the look's family and what every cursor is.
const std::set<std::string> kNoise = {"aero", "select", "resize", "cursor", "cursors"};
// Last words that mark a size or variant of one role: busy_m, arrow_xl, beam_r.
const std::set<std::string> kVariants = {"s",  "m",  "l",  "xl",    "xxl",   "r",   "i",   "rl",
                                         "rm", "il", "im", "small", "large", "big", "huge"};

Words Split(const char* phrase)
{
    Words words;
    std::istringstream in(phrase);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Lower-case words, split at anything but letters and digits, between letters and digits, and
// where a capital starts a word: "NWPen" is "nw pen", "Diagonal-Resize-1" "diagonal resize 1".
Words WordsOf(const std::string& stem)
{
    Words words;
    std::string word;
    const auto flush = [&] {
        if (!word.empty())
            words.push_back(AsciiLower(word));
        word.clear();
    };
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(stem[i]); };
    for (std::size_t i = 0; i < stem.size(); ++i) {
        const unsigned char c = at(i);
        if (c >= 0x80 || !std::isalnum(c)) {
            flush();
            continue;
        }
        if (!word.empty()) {
            const auto last = static_cast<unsigned char>(word.back());
            const bool nextLower = i + 1 < stem.size() && std::islower(at(i + 1));
            if ((std::isdigit(last) != 0) != (std::isdigit(c) != 0) ||
                (std::islower(last) && std::isupper(c)) ||
                (std::isupper(last) && std::isupper(c) && nextLower))
                flush();
        }
        word += static_cast<char>(c);
    }
    flush();
    words.erase(std::remove_if(words.begin(), words.end(),
                               [](const std::string& w) { return kNoise.count(w) != 0; }),
                words.end());
    // A number in front orders the files ("01 Normal"); one behind names a role ("Diagonal 2").
    while (words.size() > 1 && std::all_of(words.front().begin(), words.front().end(),
                                           [](char c) { return std::isdigit(c) != 0; }))
        words.erase(words.begin());
    return words;
}

bool IsRoleWord(const std::string& word)
{
    for (const RoleWords& role : RolePhrases())
        for (const char* phrase : role.phrases)
            for (const std::string& w : Split(phrase))
                if (w == word)
                    return true;
    return false;
}

// A word that starts or ends every name ("Bibata-arrow", "arrow_blue") is the theme's, unless
// it is a role's word or would leave a name empty.
void DropSharedWords(std::vector<Words>& names)
{
    if (names.size() < 2)
        return;
    const auto shared = [&](auto pick) {
        const std::string& word = pick(names.front());
        return std::all_of(names.begin(), names.end(),
                           [&](const Words& w) { return w.size() > 1 && pick(w) == word; }) &&
               !IsRoleWord(word);
    };
    const auto first = [](const Words& w) -> const std::string& { return w.front(); };
    const auto last = [](const Words& w) -> const std::string& { return w.back(); };
    while (shared(first))
        for (Words& w : names)
            w.erase(w.begin());
    while (shared(last))
        for (Words& w : names)
            w.pop_back();
}

struct Guess
{
    std::size_t role = 0;
    int strength = 0; // 3 the whole name, 2 the name but a variant mark, 1 words within it
};

std::size_t RoleIndex(const char* registryName)
{
    const auto& roles = CursorRoles();
    for (std::size_t i = 0; i < roles.size(); ++i)
        if (std::strcmp(roles[i].registryName, registryName) == 0)
            return i;
    return roles.size();
}

Guess GuessOne(const Words& words)
{
    if (words.empty())
        return {};
    const auto whole = [&](const Words& name) -> std::optional<std::size_t> {
        for (const RoleWords& role : RolePhrases())
            for (const char* phrase : role.phrases)
                if (Split(phrase) == name)
                    return RoleIndex(role.registryName);
        return std::nullopt;
    };
    if (const auto role = whole(words))
        return {*role, 3};
    if (words.size() > 1 && kVariants.count(words.back()))
        if (const auto role = whole(Words(words.begin(), words.end() - 1)))
            return {*role, 2};
    // The longest phrase found among the words decides; two roles' phrases of that length
    // ("help link") leave the name unguessed.
    std::size_t longest = 0;
    std::set<std::size_t> roles;
    for (const RoleWords& role : RolePhrases())
        for (const char* phrase : role.phrases) {
            const Words p = Split(phrase);
            if (p.size() < longest ||
                std::search(words.begin(), words.end(), p.begin(), p.end()) == words.end())
                continue;
            if (p.size() > longest)
                roles.clear();
            longest = p.size();
            roles.insert(RoleIndex(role.registryName));
        }
    if (roles.size() != 1)
        return {};
    return {*roles.begin(), 1};
}

} // namespace

std::vector<std::string> GuessRoleFiles(const std::vector<std::string>& fileNames)
{
    std::vector<Words> names;
    for (const std::string& name : fileNames)
        names.push_back(WordsOf(std::filesystem::path(name).stem().string()));
    DropSharedWords(names);
    std::vector<std::string> files(CursorRoles().size());
    std::vector<int> strength(files.size(), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Guess guess = GuessOne(names[i]);
        if (guess.strength > strength[guess.role]) {
            strength[guess.role] = guess.strength;
            files[guess.role] = fileNames[i];
        }
    }
    return files;
}

} // namespace quillaby
