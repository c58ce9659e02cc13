// The kestavo executable: the connector between Solvane and the press console.
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kTitleText = "Kestavo - v10.25.12.92";

void printHelp() {
  std::printf(
      "%s\n"
      "Connects the Solvane ink-zone presetting system with the ink console of a press.\n"
      "\n"
      "Usage: kestavo [--version | --help]\n"
      "\n"
      "  --version   print the program's title and version and exit\n"
      "  --help      print this text and exit\n",
      kTitleText);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", kTitleText);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printHelp();
      return 0;
    }
    std::fprintf(stderr, "kestavo: unknown option '%s' (see kestavo --help)\n", argv[i]);
    return 2;
  }
  printHelp();
  return 0;
}
