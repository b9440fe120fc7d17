#include "ui/Application.h"
#include "ui/Form1.h"

int main(int argc, char** argv) {
    kerrowan::TApplication Application(argc, argv);
    kerrowan::TForm1 Form1;
    Form1.show();
    return Application.exec();
}
