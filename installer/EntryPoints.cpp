// The action module's exports: the only symbols it shows. Each fetches the one action object, made on first use and
// deleted when the module is unloaded, and lets no exception out into the installer.

#include "installer/EntryPoints.h"

#include "installer/InstallAction.h"
#include "installer/Messages.h"
#include "installer/StateList.h"

#include <cstring>
#include <memory>

namespace {

using namespace MV::INSTALLER;

// Made on first use, after the foundation library's own statics that its constructor brings up, so that it is
// deleted (ending the library) before them when the module is unloaded.
MVInstallAction* Action() {
    static const std::unique_ptr<MVInstallAction> action = std::make_unique<MVInstallAction>();
    return action.get();
}

// Counts bytes, not characters ("é" in UTF-8 counts as 2), without the terminating zero.
std::int32_t LengthOf(const std::string& text) {
    return static_cast<std::int32_t>(text.size());
}

// The extra byte is the terminating zero, so an empty kept text still writes one byte. The kept
// text is not cleared, so copying again gives the same result until the next working call replaces
// it.
std::int32_t CopyOut(const std::string& kept, char* buffer) {
    std::memcpy(buffer, kept.c_str(), kept.size() + 1);
    return 0;
}

// A null text reads as an empty list and succeeds; the box is for malformed text.
bool ReadState(const char* text, StateList& state) {
    if (ReadStateList(text, state)) return true;
    ShowFatal("Can't parse state!");
    return false;
}

// Runs the body; an exception, or an action that cannot be made, gives 0.
template <class Body>
std::int32_t Guarded(Body&& body) {
    // The action is made inside the try because its constructor may throw. The static in Action()
    // then stays unset, and the next call of an export tries again.
    try {
        MVInstallAction* action = Action();
        return action != nullptr ? body(*action) : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t AboutPlugIn(std::uintptr_t owner) {
    return Guarded([&](MVInstallAction& action) { return action.About(owner); });
}

__attribute__((visibility("default"))) std::int32_t CompileTimeBuild(std::uintptr_t owner, const char* stateText,
                                                                     const char* buildFolder, std::int32_t buildFlag,
                                                                     std::uint8_t* outFlag) {
    return Guarded([&](MVInstallAction& action) -> std::int32_t {
        StateList state;
        // The action makes no use of the list, but reading it here makes a malformed state fail
        // the build step, even with a zero build flag.
        if (!ReadState(stateText, state)) return 0;
        return action.CompileTimeBuild(owner, state, buildFolder != nullptr ? buildFolder : "",
                                       static_cast<std::uint8_t>(buildFlag & 0xFF), outFlag)
                   ? 1
                   : 0;
    });
}

__attribute__((visibility("default"))) std::int32_t DesignTimeEdit(std::uintptr_t owner, const char* stateText,
                                                                   char* buffer) {
    return Guarded([&](MVInstallAction& action) -> std::int32_t {
        if (buffer != nullptr) return CopyOut(action.keptState, buffer);
        // Cleared before anything can fail, so that a copying call after a failure cannot hand out
        // the text of an earlier edit.
        action.keptState.clear();
        StateList state;
        if (!ReadState(stateText, state)) return 0;
        if (!action.DesignTimeEdit(owner, state)) return -1;
        // Reached after Cancel too, with the defaults filled in: an empty state then comes back as
        // the destination, source and status settings holding their default values.
        action.keptState = WriteStateList(state);
        return LengthOf(action.keptState);
    });
}

__attribute__((visibility("default"))) std::int32_t DesignTimeText(const char* stateText, char* buffer) {
    return Guarded([&](MVInstallAction& action) -> std::int32_t {
        if (buffer != nullptr) return CopyOut(action.keptText, buffer);
        action.keptText.clear();
        StateList state;
        if (!ReadState(stateText, state)) return 0;
        // The defaults are filled into the local list, so they show in the summary but are not
        // handed back as state.
        action.DesignTimeText(state, action.keptText);
        return LengthOf(action.keptText);
    });
}

__attribute__((visibility("default"))) std::int32_t RunTimeExecute(std::uint32_t passedThrough,
                                                                   const char* variablesText, const char* stateText,
                                                                   ProgressFunctionPointer progress,
                                                                   std::int32_t* outFlag, char* buffer) {
    // The copying call clears the flag too, so the caller must read the outcome of the run before
    // it passes the same pointer again.
    if (outFlag != nullptr) *outFlag = 0;
    return Guarded([&](MVInstallAction& action) -> std::int32_t {
        if (buffer != nullptr) return CopyOut(action.keptVariables, buffer);
        action.keptVariables.clear();
        const auto failed = [&] {
            if (outFlag != nullptr) *outFlag = kRunFailed;
        };
        StateList variables;
        if (!ReadStateList(variablesText, variables)) {
            ShowFatal("Can't parse variables!");
            failed();
            return 0;
        }
        StateList state;
        if (!ReadState(stateText, state)) {
            failed();
            return 0;
        }
        if (!action.RunTimeExecute(passedThrough, variables, state, progress)) failed();
        // Also done after a failed run, which is reported through the flag and not the length. For
        // example, B,2,A,x y comes back as A,"x y",B,2: 11 is returned and the buffer needs 12
        // bytes.
        action.keptVariables = WriteStateList(variables);
        return LengthOf(action.keptVariables);
    });
}

} // extern "C"
