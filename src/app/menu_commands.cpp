/*
 * Keeps the menu bar as data and decides, for each command, whether it is enabled and what text it
 * shows. MenuEntries lists every entry in display order, Menus gives the order of the menus and
 * MenuName their titles. The window builds its menus from these and asks MenuCommandEnabled and
 * MenuCommandText with its own MenuContext. Enabling has three tiers: commands that are always
 * available, commands that need only an idle window (and, for some, recent files or undo history),
 * and document commands that need a loaded document and sometimes a frame selection.
 */
#include "app/menu_commands.h"

#include "app/application.h"

namespace quillaby {

namespace {

// Commands that act on the selected frames; the others act on the whole document or none.
bool NeedsSelection(MenuCommand command)
{
    using enum MenuCommand;
    // A command missing from this list falls to default and is treated as working without a
    // selection.
    switch (command) {
    case EditFrame:
    case DrawFrame:
    case RemoveFrames:
    case ExportFrame:
    case MoveUp:
    case MoveDown:
    case Operation:
        return true;
    default:
        return false;
    }
}

} // namespace

const std::vector<MenuEntry>& MenuEntries()
{
    using enum MenuCommand;
    // The table is built once, on the first call, and the reference returned stays valid for the
    // rest of the program. An entry with groupStart true gets a separator before it, so Save opens
    // a new group after Browse Cursors. Redo's "Ctrl+Shift+Z; Ctrl+Y" gives it two shortcuts.
    // Delete and Select All are scoped to the frame list, so that in text fields those keys keep
    // their text meaning.
    static const std::vector<MenuEntry> entries = {
        {Menu::File, NewCursor, "&New Cursor", "Ctrl+N"},
        {Menu::File, Open, "&Open...", "Ctrl+O"},
        {Menu::File, OpenRecent, "Open &Recent", ""},
        {Menu::File, BrowseCursors, "&Browse Cursors...", ""},
        {Menu::File, Save, "&Save", "Ctrl+S", KeyScope::Window, true},
        {Menu::File, SaveAs, "Save &As...", "Ctrl+Shift+S"},
        {Menu::File, Export, "&Export...", "Ctrl+E", KeyScope::Window, true},
        {Menu::File, TestCursor, "&Test Cursor", "F5"},
        {Menu::File, Quit, "&Quit", "Ctrl+Q", KeyScope::Window, true},

        {Menu::Edit, Undo, "&Undo", "Ctrl+Z"},
        {Menu::Edit, Redo, "&Redo", "Ctrl+Shift+Z; Ctrl+Y"},
        {Menu::Edit, ChangeColors, "C&hange Colors...", "", KeyScope::Window, true},
        {Menu::Edit, Resize, "Resi&ze Cursor...", ""},

        {Menu::Frames, AddFrame, "&Add Frame...", ""},
        {Menu::Frames, EditFrame, "&Edit Frame...", ""},
        {Menu::Frames, DrawFrame, "Dra&w Frame...", ""},
        {Menu::Frames, RemoveFrames, "&Remove Frame(s)", "Del", KeyScope::FrameList},
        {Menu::Frames, ImportImages, "&Import Image(s)...", "", KeyScope::Window, true},
        {Menu::Frames, ExportFrame, "E&xport Frame...", ""},
        {Menu::Frames, MergeWith, "&Merge With...", ""},
        {Menu::Frames, MoveUp, "Move &Up", "", KeyScope::Window, true},
        {Menu::Frames, MoveDown, "Move &Down", ""},
        {Menu::Frames, Reverse, "Re&verse", ""},
        {Menu::Frames, SetLength, "Set &Length...", "", KeyScope::Window, true},
        {Menu::Frames, Operation, "&Operation...", ""},
        {Menu::Frames, SelectAllFrames, "Select A&ll", "Ctrl+A", KeyScope::FrameList, true},

        {Menu::View, WelcomePage, "&Welcome Page", ""},
        {Menu::View, PropertiesPage, "Cursor &Properties", ""},
        {Menu::View, FramesPage, "Edit Cursor &Frames", ""},
        {Menu::View, ExportPage, "&Export to Another Format", ""},
        {Menu::View, ThemesPage, "Cursor &Themes", ""},
        {Menu::View, GlobalOptions, "&Global Options", "", KeyScope::Window, true},

        {Menu::Help, ContextHelp, "&Help", "F1"},
        {Menu::Help, HowToUse, "How to &Use Quillaby", ""},
        {Menu::Help, Tutorial, "Show the Animated &Tutorial", ""},
        {Menu::Help, HomePage, "&Visit Quillaby Homepage", "", KeyScope::Window, true},
        {Menu::Help, UpdateCheck, "&Check For Updates", ""},
        {Menu::Help, About, "&About Quillaby", "", KeyScope::Window, true},
    };
    return entries;
}

const std::vector<Menu>& Menus()
{
    // The order of the menus from left to right across the bar.
    static const std::vector<Menu> menus = {Menu::File, Menu::Edit, Menu::Frames, Menu::View,
                                            Menu::Help};
    return menus;
}

const char* MenuName(Menu menu)
{
    switch (menu) {
    case Menu::File:
        return "&File";
    case Menu::Edit:
        return "&Edit";
    case Menu::Frames:
        return "F&rames";
    case Menu::View:
        return "&View";
    case Menu::Help:
        return "&Help";
    }
    // Reached only for a value outside the five enumerators; such a menu gets an empty title.
    return "";
}

bool MenuCommandEnabled(MenuCommand command, const Application& application,
                        const MenuContext& context)
{
    using enum MenuCommand;
    const DocumentSession& session = application.session();
    // Commands handled in this switch do not need a document; every other command breaks out to
    // the document checks below.
    switch (command) {
    case Quit:
    case WelcomePage:
    case ThemesPage:
    case GlobalOptions:
    case ContextHelp:
    case HowToUse:
    case Tutorial:
    case HomePage:
    case UpdateCheck:
    case About:
        return true;
    case NewCursor:
    case Open:
    case BrowseCursors:
        // While long work runs, nothing that would replace the document can start.
        return !context.busy;
    case OpenRecent:
        // Open Recent is greyed out when the recent list is empty, so it never opens an empty
        // submenu.
        return !context.busy && !application.recent().Entries().empty();
    case Undo:
        return !context.busy && session.CanUndo();
    case Redo:
        return !context.busy && session.CanRedo();
    default:
        break;
    }
    // The rest works on the document, as the side bar's tools do.
    if (context.busy || !session.Loaded())
        return false;
    // With a document loaded and no frame selected, Remove Frame(s) is disabled but Reverse is
    // enabled, since only the commands in NeedsSelection ask for a selection.
    return !NeedsSelection(command) || context.framesSelected;
}

std::string MenuCommandText(const MenuEntry& entry, const Application& application)
{
    using enum MenuCommand;
    const DocumentSession& session = application.session();
    // With history, "&Undo" becomes "&Undo " followed by the session's label, such as "&Undo
    // Resize"; without history the plain text is kept.
    if (entry.command == Undo && session.CanUndo())
        return std::string(entry.text) + " " + session.UndoLabel();
    if (entry.command == Redo && session.CanRedo())
        return std::string(entry.text) + " " + session.RedoLabel();
    return entry.text;
}

} // namespace quillaby
