// Loads cursors of a theme the way X clients do: through libXcursor's theme search (which
// follows XCURSOR_PATH) and, with a display, as a server cursor. Exit 0 when every name loads.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: theme_probe THEME SIZE NAME...\n");
        return 2;
    }
    const char* theme = argv[1];
    const int size = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XcursorSetTheme(display, theme);
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        XcursorImages* images = XcursorLibraryLoadImages(argv[i], theme, size);
        const Cursor cursor = XcursorLibraryLoadCursor(display, argv[i]);
        std::printf("%s: %d images, %s\n", argv[i], images ? images->nimage : 0,
                    cursor ? "cursor made" : "no cursor");
        if (!images || images->nimage < 1 || !cursor)
            ++failures;
        if (images)
            XcursorImagesDestroy(images);
        if (cursor)
            XFreeCursor(display, cursor);
    }
    XCloseDisplay(display);
    return failures ? 1 : 0;
}
