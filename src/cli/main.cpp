// quillaby-cli: the headless face of the editor's own code paths.
#include "cli/commands.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return quillaby::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
}
