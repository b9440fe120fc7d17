/*
 * Builds the menus as tables of items, each with its command, words, key and whether it can be
 * chosen now. A separator is an item with null text, so the command it carries is only a filler.
 * The tables are made anew on each call: the menu bar follows the window's state, the list's menu
 * whether it was opened on a row.
 */
#include "desk/Commands.h"

namespace kerrowan {

std::string KeyWords(char Key) { return Key == 0 ? std::string() : std::string("Ctrl+") + Key; }

std::vector<TMenuItem> RecordMenu() {
    return {{TCommand::OpenCapture, nullptr},
            {TCommand::OpenCapture, "&Open capture...", 'O'},
            {TCommand::MibFolder, "MIB &folder...", 'M'},
            {TCommand::ReloadMibFiles, "Re&load MIB files"},
            {TCommand::Datagrams, "&Datagrams", 'D'}};
}

std::vector<TMenu> MenuBar(const TMenuState& State) {
    // Free lets through what may run while listening, such as Save; Still also asks that nothing
    // be listening, as for Port.
    const bool Free = !State.Busy;
    const bool Still = Free && !State.Listening;
    // Reading is asked before Listening, since both hold while a capture is read.
    return {
        {"F&ile",
         {{TCommand::OpenCapture, "&Open capture...", 'O', Still},
          {TCommand::Save, "&Save...", 'S', Free},
          {TCommand::Quit, nullptr},
          {TCommand::Quit, "&Quit", 'Q'}}},
        {"Lis&ten",
         {{TCommand::Receive, "&Receive", 0, Still},
          {TCommand::KeepListening, State.Reading ? "&Stop reading" : State.Listening ? "&Stop" : "&Keep listening", 0, Free},
          {TCommand::Port, nullptr},
          {TCommand::Port, "&Port...", 0, Still}}},
        {"Vie&w",
         {{TCommand::Datagrams, "&Datagrams", 'D'},
          {TCommand::FoldRepeats, "&Fold repeats", 0, true, State.Folded},
          {TCommand::Clear, nullptr},
          {TCommand::Clear, State.CanUndo ? "&Undo clear" : "C&lear", State.CanUndo ? 'Z' : '\0', Free}}},
        {"Settin&gs",
         {{TCommand::Users, "SNMPv3 &users...", 0, Free},
          {TCommand::MibFolder, "&MIB folder...", 'M'},
          {TCommand::ReloadMibFiles, "&Reload MIB files"}}},
        {"&Help", {{TCommand::About, "&About Kerrowan"}}},
    };
}

std::vector<TMenuItem> ListMenu(bool OnRow) {
    std::vector<TMenuItem> Items;
    if (OnRow) {
        Items.push_back({TCommand::OnlySender, "Only this &sender"});
        Items.push_back({TCommand::OnlyTrap, "Only this &trap"});
    }
    Items.push_back({TCommand::EveryDatagram, "&Every datagram"});
    Items.push_back({TCommand::CopyRows, nullptr});
    Items.push_back({TCommand::CopyRows, "&Copy", 'C'});
    Items.push_back({TCommand::SaveRows, "Sa&ve..."});
    return Items;
}

}  // namespace kerrowan
