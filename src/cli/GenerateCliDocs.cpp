// Writes corvala-cli's man page and shell completions (CliDocs.h) into the files named, at build time.
#include "cli/CliDocs.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MAN_PAGE BASH_COMPLETION ZSH_COMPLETION\n", argv[0]);
        return 1;
    }
    const std::string texts[] = {CliManPage(), CliBashCompletion(), CliZshCompletion()};
    for (int i = 0; i < 3; ++i) {
        std::ofstream file(argv[i + 1], std::ios::binary | std::ios::trunc);
        file << texts[i];
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
