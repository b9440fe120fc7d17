// Every command a window offers beside its buttons, with its words and its
// key, once for both windows: the keys of Ctrl and a letter that act
// wherever the focus is, the record's and the list's context menus, the
// order Tab goes in, and the colours drawn, by what they mean. Each toolkit
// draws these tables and hands what is chosen to the window logic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kerrowan {

enum class TCommand : uint8_t {
    Save, Undo, OpenCapture, MibFolder, ReloadMibFiles, Datagrams, Filter, SelectAll, Copy,
    OnlySender, OnlyTrap, EveryDatagram, CopyRows, SaveRows,
    Quit, Receive, KeepListening, Port, FoldRepeats, Clear, Users, About,
};

// Where the keyboard's focus is, as far as a command cares: the record,
// the list of datagrams, a text of its own (the filter's box, a datagram's
// lines or bytes), or anything else.
enum class TFocus : uint8_t { Record, List, OwnText, Other };

struct TMenuItem {
    TCommand Command;
    const char* Text;  // its access key after "&"; null for a separator
    char Key = 0;      // Ctrl and this letter; 0 for none
    bool Enabled = true;
    bool Checked = false;  // a choice that is on (Fold repeats)
    bool Separator() const { return Text == nullptr; }
};

// "Ctrl+M"; empty for none.
std::string KeyWords(char Key);

// The keys of Ctrl and a letter each window answers wherever its focus is.
struct TShortcut {
    char Key;
    TCommand Command;
};
inline constexpr TShortcut Shortcuts[] = {
    {'S', TCommand::Save},      {'Z', TCommand::Undo},      {'O', TCommand::OpenCapture}, {'M', TCommand::MibFolder},
    {'D', TCommand::Datagrams}, {'F', TCommand::Filter},    {'A', TCommand::SelectAll},   {'C', TCommand::Copy},
    {'Q', TCommand::Quit},
};

// The record's context menu after the toolkit's own Copy and Select All,
// a separator first; the list's, OnRow when opened on a row.
std::vector<TMenuItem> RecordMenu();
std::vector<TMenuItem> ListMenu(bool OnRow);

// The menu bar: every action the window has, each with its key, found by
// its place (File, Listen, View, Settings, Help), as things stand now.
// Their access keys are none of the buttons' (Alt+R, K, S, V, L, O, U, F, D)
// nor the list's (Alt+E, N, B).
struct TMenuState {
    bool Busy = false;       // a press or a save is under way
    bool Listening = false;  // Keep listening, or a capture being read
    bool Reading = false;    // a capture being read
    bool CanUndo = false;    // Clear would bring back what it took
    bool Folded = false;
};
struct TMenu {
    const char* Title;
    std::vector<TMenuItem> Items;
};
std::vector<TMenu> MenuBar(const TMenuState& State);

// The controls in the order Tab goes through them: the buttons, the
// list's filter and the list before the record, so that Tab from the
// record comes back to Receive.
enum class TControl : uint8_t { Receive, Keep, Save, Clear, Users, Filter, Fold, List, Detail, Record };
inline constexpr TControl TabOrder[] = {TControl::Receive, TControl::Keep,   TControl::Save, TControl::Clear,
                                        TControl::Users,   TControl::Filter, TControl::Fold, TControl::List,
                                        TControl::Detail,  TControl::Record};

// The colours a window draws with, by what they mean.
enum class TColourRole : uint8_t {
    FailedRow,  // the background of a row whose datagram failed
    LitBytes,   // the bytes of the chosen item in the dump
    LitStop,    // the bytes where reading stopped, chosen
    StopItem,   // the text of the item where reading stopped
};
struct TRgb {
    uint8_t Red, Green, Blue;
};
constexpr TRgb ColourOf(TColourRole Role) {
    switch (Role) {
        case TColourRole::FailedRow: return {255, 214, 204};
        case TColourRole::LitBytes: return {255, 236, 140};
        case TColourRole::LitStop: return {255, 170, 160};
        case TColourRole::StopItem: return {170, 0, 0};
    }
    return {0, 0, 0};
}

}  // namespace kerrowan
