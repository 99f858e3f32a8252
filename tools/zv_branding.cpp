// zv-branding: writes the branding file that sets the company name, edition number and window
// title of a zv installation.
//   zv-branding <output file> <company name> <edition number> <title>
#include <cstdio>
#include <string>

#include "base/strings.h"
#include "settings/branding_file.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <output file> <company name> <edition number> <title>\n",
                     argv[0]);
        return 2;
    }
    const int edition = zv::base::ParseDecimal(argv[3]);
    if (!zv::settings::WriteBrandingFile(argv[1], argv[2], edition, argv[4])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
