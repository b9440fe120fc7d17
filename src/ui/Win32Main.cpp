#include "ui/Win32Form1.h"

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int ShowCommand) {
    kerrowan::TForm1 Form1(Instance);
    Form1.Desk().ReadMibFiles();
    Form1.Show(ShowCommand);
    return Form1.Run();
}
