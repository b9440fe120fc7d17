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
