// quillaby-cli: the headless face of the editor's own code paths.
// Exit codes: 0 done, 1 the program's error message on stderr, 2 usage.
#include "cli/commands.h"

#include "platform/errors.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return quillaby::cli::Run(args);
    }
    catch (const quillaby::cli::UsageError& e) {
        std::fprintf(stderr, "quillaby-cli: %s\n\n%s", e.what(), quillaby::cli::UsageText());
        return 2;
    }
    catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Out of memory\n");
        return 1;
    }
    catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
