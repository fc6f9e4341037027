// cassivo.exe: the program takes no command-line options.
#include "ui/application.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    cassivo::CCassivoApp app;
    app.InitInstance();
    return 0;
}
