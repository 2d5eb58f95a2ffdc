#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillaby::cli {

// Texts in cursor files are single-byte Windows text; JSON wants UTF-8.
std::string Cp1252ToUtf8(const std::string& text);
std::string JsonString(const std::string& utf8);
std::string JsonArray(const std::vector<std::int64_t>& values);

} // namespace quillaby::cli
