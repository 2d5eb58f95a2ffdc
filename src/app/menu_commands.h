#pragma once

#include <string>
#include <vector>

namespace quillaby {

class Application;

// Every command of the menu bar: those of the side bar and of the pages, gathered where a
// keyboard user looks for them.
enum class MenuCommand
{
    // File
    NewCursor,
    Open,
    OpenRecent, // a submenu of the recent files
    BrowseCursors,
    Save,
    SaveAs,
    Export,
    TestCursor,
    Quit,
    // Edit
    Undo,
    Redo,
    ChangeColors,
    Resize,
    // Frames
    AddFrame,
    EditFrame,
    DrawFrame,
    RemoveFrames,
    ImportImages,
    ExportFrame,
    MergeWith,
    MoveUp,
    MoveDown,
    Reverse,
    SetLength,
    Operation,
    SelectAllFrames,
    // View
    WelcomePage,
    PropertiesPage,
    FramesPage,
    ExportPage,
    ThemesPage,
    GlobalOptions,
    // Help
    ContextHelp,
    HowToUse,
    Tutorial,
    HomePage,
    UpdateCheck,
    About
};

enum class Menu
{
    File,
    Edit,
    Frames,
    View,
    Help
};

// Where a command's keys work. Delete and Select All act on the frame list only: anywhere else
// they belong to the text being typed.
enum class KeyScope
{
    Window,
    FrameList
};

struct MenuEntry
{
    Menu menu;
    MenuCommand command;
    const char* text; // with its mnemonic
    const char* keys; // portable key names, "; " between several; empty for none
    KeyScope scope = KeyScope::Window;
    bool groupStart = false; // a separator goes before it
};

// The menu bar, menu by menu, each in its order; a new command is one more line.
const std::vector<MenuEntry>& MenuEntries();
const std::vector<Menu>& Menus();
const char* MenuName(Menu menu);

// What only the window knows about the moment.
struct MenuContext
{
    bool busy = false;           // long work runs
    bool framesSelected = false; // the Frames page's list has a selection
};

// Whether the command can run now: the document, its history and the window's moment decide.
bool MenuCommandEnabled(MenuCommand command, const Application& application,
                        const MenuContext& context);
// The entry's text as shown now: Undo and Redo name what they would undo ("&Undo Resize").
std::string MenuCommandText(const MenuEntry& entry, const Application& application);

} // namespace quillaby
