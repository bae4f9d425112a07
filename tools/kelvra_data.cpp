// kelvra-data: writes the game's sample data set (the archive "data.bar") into a folder.
#include "tools/lib/DataSet.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace {

// Exit codes let a script tell a bad command line (2) from a failed build or write (1); success
// and --help give 0.
constexpr int kBadArguments = 2;
constexpr int kFailed = 1;

// Help that was asked for goes to stdout, the same text after an error to stderr, hence the
// parameter.
void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: kelvra-data [--source DIR] [--variant vga|qvga] OUTDIR\n"
                 "Writes the sample game data archive OUTDIR/data.bar (OUTDIR is created when missing;\n"
                 "nothing else in it is touched) for kelvra_vga, or for kelvra_qvga with --variant qvga. The "
                 "sources are read from DIR/data/dataset.json;\n"
                 "DIR defaults to the source tree the command was built from:\n  %s\n",
                 KELVRA_SOURCE_DIR);
}

int badArguments(const std::string& why) {
    std::fprintf(stderr, "kelvra-data: %s\n", why.c_str());
    printUsage(stderr);
    return kBadArguments;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path sourceTree = KELVRA_SOURCE_DIR;
    std::filesystem::path outFolder;
    bool haveOutFolder = false;
    auto program = kelvra::tools::PoolNumbering::vga;
    // Changes program for a known name only; false leaves it as it was and lets the caller report
    // the error.
    auto setVariant = [&program](std::string_view name) {
        if (name == "vga")
            program = kelvra::tools::PoolNumbering::vga;
        else if (name == "qvga")
            program = kelvra::tools::PoolNumbering::qvga;
        else
            return false;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (arg == "--source") {
            if (i + 1 >= argc) return badArguments("--source needs a folder");
            sourceTree = argv[++i];
        } else if (arg.starts_with("--source=")) {
            // The prefix has 9 characters. What follows may be empty, which is caught after the
            // loop.
            sourceTree = std::string(arg.substr(9));
        } else if (arg == "--variant") {
            // The bounds check must come first, so that no value is read past the last argument. i
            // moves on once the value is accepted.
            if (i + 1 >= argc || !setVariant(argv[i + 1])) return badArguments("--variant needs vga or qvga");
            ++i;
        } else if (arg.starts_with("--variant=")) {
            if (!setVariant(arg.substr(10))) return badArguments("--variant needs vga or qvga");
        } else if (arg.starts_with("-")) {
            // Known options were handled above, so a leading dash is an error here. A folder named
            // -out has to be given as ./-out.
            return badArguments("unknown option " + std::string(arg));
        } else if (haveOutFolder) {
            return badArguments("only one output folder may be given");
        } else {
            outFolder = arg;
            haveOutFolder = true;
        }
    }
    // An empty argument sets haveOutFolder but leaves the path empty, so both are tested. The
    // checks wait for the end of the loop because options may follow the folder.
    if (!haveOutFolder || outFolder.empty()) return badArguments("no output folder given");
    if (sourceTree.empty()) return badArguments("--source needs a folder");

    try {
        const auto dataSet = kelvra::tools::buildSampleDataSet(sourceTree, program);
        const auto file = dataSet.writeTo(outFolder);
        std::printf("kelvra-data: wrote %s (%zu entries)\n", file.c_str(), dataSet.archive().entryCount());
        return 0;
    } catch (const std::exception& error) {
        // Errors thrown while building or writing end here as one line on stderr.
        std::fprintf(stderr, "kelvra-data: %s\n", error.what());
        return kFailed;
    }
}
