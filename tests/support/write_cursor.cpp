// Writes the support library's three-step test cursor, for tests that drive the programs from
// outside: write_test_cursor OUT.ani [TITLE]
#include "support/documents.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_test_cursor OUT.ani [TITLE]\n");
        return 2;
    }
    quillaby::test::CursorRecipe recipe;
    recipe.pictures = {0, 1, 2};
    recipe.title = argc > 2 ? argv[2] : "Test";
    recipe.author = "Tester";
    try {
        quillaby::test::WriteCursor(argv[1], recipe);
    }
    catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
