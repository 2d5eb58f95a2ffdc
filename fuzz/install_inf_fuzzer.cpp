// Any text as an install file: parsed, then every field of every line resolved the way the
// theme build resolves the files a scheme names. A resolved path never starts at the root.
#include "import/install_inf.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillaby;
    if (static_cast<std::int64_t>(size) > kMaxInstallInfBytes)
        return 0;
    const InstallInf inf = ParseInstallInf(std::string(data, data + size));
    for (const InstallInf::Line& line : inf.lines)
        for (const std::string& field : InfFields(line.text))
            for (const std::string& value : InfFields(field)) {
                const std::string source = InfSourcePath(inf, value);
                if (!source.empty() && source.front() == '/')
                    std::abort();
            }
    return 0;
}
