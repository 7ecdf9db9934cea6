/*
 * Brings the library's services up for the first user and takes them down after the last. One
 * LibraryState holds the user count, the application code and a note of which steps must be
 * undone. InitGPLibrary runs the steps in order, and any failure goes through the same TearDown
 * that the last ExitGPLibrary uses. The state's lock is held throughout, so code run by a step
 * must not call back into these functions.
 */
#include "gp/system/LibraryStartup.h"

#include "gp/files/FileServices.h"
#include "gp/files/VolumeInfo.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/locale/TranslationTable.h"
#include "gp/memory/RegularAllocator.h"
#include "gp/settings/Registry.h"
#include "gp/system/DeviceNotification.h"
#include "gp/system/MessageBox.h"
#include "gp/system/SystemInfo.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"
#include "gp/threads/MainThread.h"

#include <mutex>
#include <new>
#include <stdexcept>

namespace MV::GP {

namespace {

constexpr std::size_t kMaxApplicationNameUnits = 255;
constexpr std::u16string_view kDefaultCaption = u"Morvane";

struct LibraryState {
    std::mutex lock;
    int users = 0;
    std::uint32_t applicationCode = 0;
    bool ownMainThread = false;
    bool deviceNotification = false;
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

// The table is looked up by UTF-8 text; the converted temporary lives until the call has returned.
std::u16string TranslateWithLibTable(std::u16string_view english) {
    return GetLibTranslationTable().TranslateW(std::string_view(WStringToUtf8(english)));
}

// Also runs after a start-up that stopped halfway, so the two flags tell whether the notification
// and the main-thread record are there to be ended. The caller holds the state's lock.
void TearDown(LibraryState& state) {
    (void)ExitRegistry();
    ExitFileTypes();
    ExitVolumeInfo();
    if (state.deviceNotification) ExitDeviceNotification();
    state.deviceNotification = false;
    if (state.ownMainThread) ExitMainThread();
    state.ownMainThread = false;
    InstallLibTranslator(nullptr);
    // Refused while locks or other records still use the pool; they keep it then.
    (void)ExitSmallBlockAllocator();
    state.applicationCode = 0;
}

} // namespace

bool InitGPLibrary(std::uint32_t applicationCode, std::u16string_view applicationName, std::uint32_t version,
                   std::uint32_t build) {
    (void)VerifyGPLibraryVersion(version, build);
    LibraryState& state = State();
    std::lock_guard guard(state.lock);
    // A further user only adds to the count; its name and application code are ignored.
    if (state.users > 0) {
        ++state.users;
        return true;
    }
    SetMessageBoxCaption(applicationName.empty() ? kDefaultCaption
                                                 : applicationName.substr(0, kMaxApplicationNameUnits));
    try {
        (void)DetectSystemInfo(); // an unknown system does not stop start-up
        if (!InitSmallBlockAllocator()) throw std::bad_alloc();
        // False does not stop the start-up; it only makes TearDown leave the main-thread record
        // alone.
        state.ownMainThread = InitMainThread();
        InstallLibTranslator(&TranslateWithLibTable);
        if (!InitStandardFileTypes()) throw std::bad_alloc();
        state.deviceNotification = InitDeviceNotification();
        if (!state.deviceNotification) throw std::runtime_error("device notification");
        if (!InitVolumeInfo()) throw std::runtime_error("volume information");
    } catch (...) {
        TearDown(state);
        return false;
    }
    state.applicationCode = applicationCode;
    // Set only after every step has succeeded, so a failed start-up leaves the count at 0 and the
    // next call tries again.
    state.users = 1;
    return true;
}

void ExitGPLibrary() {
    LibraryState& state = State();
    std::lock_guard guard(state.lock);
    // Keeps a surplus call from taking the count below zero.
    if (state.users == 0) return;
    if (--state.users > 0) return;
    TearDown(state);
}

bool IsGPLibraryInitialised() {
    LibraryState& state = State();
    std::lock_guard guard(state.lock);
    return state.users > 0;
}

std::uint32_t GetApplicationCode() {
    LibraryState& state = State();
    std::lock_guard guard(state.lock);
    return state.applicationCode;
}

} // namespace MV::GP
