#include "settings/PrivateFile.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/Form1.h"

int main(int argc, char** argv) {
    kerrowan::ForbidCoreDumps();
    if (const std::optional<int> Done = kerrowan::AnswerCommandLine(argc, argv)) return *Done;
    kerrowan::TApplication Application(argc, argv);
    kerrowan::TForm1 Form1;
    Form1.Desk().ReadMibFiles();
    Form1.show();
    return Application.exec();
}
