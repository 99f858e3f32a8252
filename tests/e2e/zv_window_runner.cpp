// The main window without the rest of start-up: settings, then RunMainWindow with the show
// mode of "-h". End-to-end tests of the page bridge run this when no zv program is built.
#include <cstring>

#include "host/window/main_window.h"
#include "settings/fts_option.h"

int main(int argc, char** argv) {
    if (zv::settings::Options().exitRequested) {
        return 0;
    }
    const int showMode = argc > 1 && std::strcmp(argv[1], "-h") == 0 ? 0 : 1;
    return zv::host::RunMainWindow(showMode);
}
