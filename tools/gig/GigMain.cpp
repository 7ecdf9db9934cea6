// tolvar_gig [SECONDS] [SEED]: a gig of SECONDS of audio (an hour by default) through one instance, faster than
// real time, with random edits, undo and state loads meanwhile; prints the figures and fails when memory grows,
// threads or descriptors are left over, or a change of the rack is heard as a click.

#include "tools/gig/GigRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    MV::GIG::GigOptions options;
    if (argc > 1) options.audioSeconds = std::atof(argv[1]);
    if (argc > 2) options.seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    if (options.audioSeconds < 2 * options.warmUpSeconds) {
        std::fprintf(stderr, "tolvar_gig: a gig lasts at least %.0f seconds\n", 2 * options.warmUpSeconds);
        return 2;
    }
    // The recorders' takes and the settings go to a scratch folder, not to the user's.
    char pattern[] = "/tmp/tolvar-gig-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    const std::string scratch = pattern;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_CACHE_HOME"})
        setenv(name, scratch.c_str(), 1);
    options.progress = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    const MV::GIG::GigReport report = MV::GIG::RunGig(options);
    std::printf("%s", MV::GIG::Describe(report, options).c_str());
    std::error_code error;
    std::filesystem::remove_all(scratch, error);
    const std::string failures = MV::GIG::Failures(report, options);
    if (!failures.empty()) {
        std::printf("FAILED\n%s", failures.c_str());
        return 1;
    }
    std::printf("passed\n");
    return 0;
}
