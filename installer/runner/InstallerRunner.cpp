// Loads the installer action's module and calls it as the installer does, at design time, build time and run time.
//     tolvar_install_runner MODULE about
//     tolvar_install_runner MODULE text STATE
//     tolvar_install_runner MODULE edit STATE [OWNER]
//     tolvar_install_runner MODULE build STATE FOLDER [FLAG]
//     tolvar_install_runner MODULE run STATE VARIABLES [--stop-after N]
// The result text goes to standard output, a progress call to a line "progress PERCENT% STATUS" (with --stop-after
// the progress function answers zero from its Nth call on). The action's message boxes, without a display, go to
// standard error. Exit status: 0 done, 1 the call failed, 2 a wrong command line or a module that does not load.

#include "installer/EntryPoints.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace MV::INSTALLER;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

long gProgressCalls = 0;
long gStopAfter = -1;

std::int32_t PrintProgress(std::int32_t percent, const char* status) {
    ++gProgressCalls;
    std::printf("progress %d%% %s\n", percent, status != nullptr ? status : "");
    std::fflush(stdout);
    return gStopAfter >= 0 && gProgressCalls >= gStopAfter ? 0 : 1;
}

template <class T>
T Find(void* module, const char* name) {
    void* symbol = dlsym(module, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "tolvar_install_runner: the module has no %s\n", name);
        std::exit(kUsage);
    }
    return reinterpret_cast<T>(symbol);
}

// The second call of the two-call protocol, with a buffer of the length the first call gave.
template <class Call>
std::string Collect(std::int32_t length, Call&& second) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    (void)second(buffer.data());
    return std::string(buffer.data());
}

int Usage() {
    std::fprintf(stderr, "usage: tolvar_install_runner MODULE about | text STATE | edit STATE [OWNER] |\n"
                         "       build STATE FOLDER [FLAG] | run STATE VARIABLES [--stop-after N]\n");
    return kUsage;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    // Kept mapped after dlclose: the foundation library's process-wide pools and lists are never freed (they outlive
    // every static that may still use them), and an unmapped module would leave them unreachable.
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
        std::fprintf(stderr, "tolvar_install_runner: %s\n", dlerror());
        return kUsage;
    }
    const std::string command = argv[2];
    int status = kUsage;
    if (command == "about" && argc == 3) {
        const std::int32_t answer = Find<AboutPlugInFunction>(module, "AboutPlugIn")(0);
        std::printf("about %d\n", answer);
        status = kDone;
    } else if (command == "text" && argc == 4) {
        auto call = Find<DesignTimeTextFunction>(module, "DesignTimeText");
        const std::int32_t length = call(argv[3], nullptr);
        const std::string text = Collect(length, [&](char* buffer) { return call(nullptr, buffer); });
        std::printf("%s\n", text.c_str());
        status = length > 0 ? kDone : kFailed;
    } else if (command == "edit" && (argc == 4 || argc == 5)) {
        auto call = Find<DesignTimeEditFunction>(module, "DesignTimeEdit");
        const std::uintptr_t owner = argc == 5 ? std::strtoull(argv[4], nullptr, 0) : 0;
        const std::int32_t length = call(owner, argv[3], nullptr);
        if (length < 0) {
            status = kFailed;
        } else {
            const std::string text = Collect(length, [&](char* buffer) { return call(owner, nullptr, buffer); });
            std::printf("%s\n", text.c_str());
            status = length > 0 ? kDone : kFailed;
        }
    } else if (command == "build" && (argc == 5 || argc == 6)) {
        auto call = Find<CompileTimeBuildFunction>(module, "CompileTimeBuild");
        std::uint8_t outFlag = 0xFF;
        const std::int32_t flag = argc == 6 ? std::atoi(argv[5]) : 1;
        const std::int32_t result = call(0, argv[3], argv[4], flag, &outFlag);
        std::printf("build %d\n", result);
        status = result == 1 ? kDone : kFailed;
    } else if (command == "run" && (argc == 5 || argc == 7)) {
        if (argc == 7) {
            if (std::strcmp(argv[5], "--stop-after") != 0) return Usage();
            gStopAfter = std::atol(argv[6]);
        }
        auto call = Find<RunTimeExecuteFunction>(module, "RunTimeExecute");
        std::int32_t outFlag = -1;
        const std::int32_t length = call(0, argv[4], argv[3], &PrintProgress, &outFlag, nullptr);
        std::int32_t secondFlag = -1;
        const std::string text = Collect(
            length, [&](char* buffer) { return call(0, nullptr, nullptr, &PrintProgress, &secondFlag, buffer); });
        std::printf("variables %s\n", text.c_str());
        status = outFlag == 0 ? kDone : kFailed;
    } else {
        return Usage();
    }
    std::fflush(stdout);
    dlclose(module);
    return status;
}
