// Saves one file over and over with the programs' own save functions,
// alternating its old and new version, until it is killed; writes one byte
// to standard output after each save:
//   save_looper Loks.tfz|Trelvo.ini|TFZnames3.tnf PATH
#include "save_drill_contents.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    tvx::drill::SavedFile kind {};
    if (argc != 3 || !tvx::drill::ParseSavedFile(argv[1], kind)) {
        std::fprintf(stderr, "usage: save_looper Loks.tfz|Trelvo.ini|TFZnames3.tnf PATH\n");
        return 2;
    }
    for (int version = 1;; version = 1 - version) {
        if (!tvx::drill::SaveVersion(kind, argv[2], version)) {
            std::fprintf(stderr, "save_looper: save failed\n");
            return 1;
        }
        if (write(STDOUT_FILENO, "s", 1) != 1)
            return 1;
    }
}
