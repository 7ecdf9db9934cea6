// The driver library as a component server, loaded through its entry points: the factory's rules, the counts that
// keep it loaded, and its registration in the settings store.

#include "tests/driver/asio/DriverTestSupport.h"

#include "driver/asio/AsioInterface.h"
#include "driver/asio/Registration.h"
#include "driver/asiohost/DriverHost.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace MV::ASIO::TEST {
namespace {

// The parse result is dereferenced unchecked, so both texts must be valid. Each value serves twice
// below: as the class asked of the library and as the interface asked of its objects.
const COM::Guid kStompelClass = *COM::Guid::FromText("{30BDFE5F-F625-4A22-AA33-2DB9BDB59161}");
const COM::Guid kBrindleClass = *COM::Guid::FromText("{BEC9A0C6-4C52-4962-A1B6-193069AAC6BE}");

// Holds one loaded library for a scope. RTLD_NOW resolves every symbol at load, so an unresolved
// one gives a null handle here and not a failure in a later call; RTLD_LOCAL keeps its symbols out
// of the lookups of other libraries.
class Library {
public:
    explicit Library(const char* path)
        : handle_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    template <typename F>
    F Entry(const char* name) const {
        // A name that is not exported gives null, which the test uses to prove an absence. The
        // cast is unchecked: F must be the entry's real signature.
        return reinterpret_cast<F>(::dlsym(handle_, name));
    }
    // Null when the load failed, so it has to be tested before the first Entry call.
    void* handle_;
};

TEST(ComServer, TheFactoryFollowsTheComponentRules) {
    Library library(kStompelLibrary);
    ASSERT_NE(library.handle_, nullptr);
    EXPECT_EQ(library.Entry<void*>("CreateAsioUsb"), nullptr) << "only the four entry points are exported";
    auto getClassObject = library.Entry<COM::GetClassObjectFunction>(COM::kGetClassObjectName);
    auto canUnload = library.Entry<COM::CanUnloadNowFunction>(COM::kCanUnloadNowName);
    ASSERT_TRUE(getClassObject && canUnload);

    void* object = nullptr;
    // The class is looked at apart from the interface: a known class with a wrong interface gives
    // E_NOINTERFACE, while the other build's class gives CLASS_E_CLASSNOTAVAILABLE even with a
    // good interface.
    EXPECT_EQ(getClassObject(&kStompelClass, &kStompelClass, &object), COM::E_NOINTERFACE);
    EXPECT_EQ(getClassObject(&kBrindleClass, &COM::IID_IClassFactory, &object), COM::CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(&kStompelClass, &COM::IID_IClassFactory, &object), COM::S_OK);
    auto* factory = static_cast<COM::IClassFactory*>(object);
    EXPECT_EQ(factory->QueryInterface(COM::IID_IUnknown, nullptr), COM::E_POINTER);
    EXPECT_EQ(factory->QueryInterface(kStompelClass, &object), COM::E_NOINTERFACE);
    // The factory reference is still held here, so only driver objects and server locks count
    // towards keeping the library.
    EXPECT_EQ(canUnload(), COM::S_OK) << "a live factory does not keep the library";

    // Any non-null outer object will do to ask for aggregation; the factory is merely a pointer at
    // hand.
    auto* outer = reinterpret_cast<COM::IUnknown*>(factory);
    EXPECT_EQ(factory->CreateInstance(outer, kStompelClass, &object), COM::E_NOINTERFACE);
    EXPECT_EQ(factory->CreateInstance(nullptr, kStompelClass, nullptr), COM::E_POINTER);
    // A driver object answers to its own build's class id, so the other build's id is refused
    // although both are ASIO drivers.
    EXPECT_EQ(factory->CreateInstance(nullptr, kBrindleClass, &object), COM::E_NOINTERFACE);
    EXPECT_EQ(canUnload(), COM::S_OK) << "a failed query leaves no object";

    // Made, released and made again: the libraries stop and start again, and the new object works.
    for (int round = 0; round < 2; ++round) {
        // CreateInstance hands over one reference, so AddRef gives 2 and the two releases give 1
        // and 0. The unload answer must turn to S_FALSE with the object and back to S_OK with its
        // last release, in both rounds.
        IASIO* driver = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, kStompelClass, reinterpret_cast<void**>(&driver)), COM::S_OK);
        EXPECT_EQ(canUnload(), COM::S_FALSE);
        EXPECT_EQ(driver->AddRef(), 2u);
        EXPECT_EQ(driver->Release(), 1u);
        EXPECT_EQ(driver->getDriverVersion(), 512);
        EXPECT_EQ(driver->Release(), 0u);
        EXPECT_EQ(canUnload(), COM::S_OK);
    }
    // A lock keeps the library with no object alive, and one unlock balances it. The factory is
    // released last but before Library closes the handle, as its code lives in that library.
    EXPECT_EQ(factory->LockServer(1), COM::S_OK);
    EXPECT_EQ(canUnload(), COM::S_FALSE);
    EXPECT_EQ(factory->LockServer(0), COM::S_OK);
    EXPECT_EQ(factory->Release(), 0u);
}

// Drops the error text and returns only the entry's result: 0 for success, -1 when a registration
// fails.
std::int32_t CallLibraryEntryForTest(const char* library, const char* entry) {
    std::string error;
    return ASIOHOST::CallLibraryEntry(library, entry, error);
}

// Registration stores the resolved path, so the expected value is resolved the same way. A path
// that does not resolve gives an empty string, and realpath needs a buffer of PATH_MAX bytes.
std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    return ::realpath(path, resolved) != nullptr ? resolved : "";
}

TEST(ComServer, RegistrationIsKeptInTheSettingsStore) {
    // Removing what is not there counts as success, both here and after the real removal at the
    // end of the test.
    EXPECT_EQ(CallLibraryEntryForTest(kStompelLibrary, COM::kUnregisterServerName), 0) << "nothing to remove";
    ASSERT_EQ(CallLibraryEntryForTest(kStompelLibrary, COM::kRegisterServerName), 0);
    ASSERT_EQ(CallLibraryEntryForTest(kBrindleLibrary, COM::kRegisterServerName), 0);
    EXPECT_EQ(FindRegisteredDriver("Stompel 3"), kStompelClass);
    EXPECT_EQ(FindRegisteredDriver("Brindle I/O"), kBrindleClass);
    EXPECT_EQ(FindRegisteredLibrary(kStompelClass), RealPath(kStompelLibrary));
    EXPECT_EQ(FindRegisteredLibrary(kBrindleClass), RealPath(kBrindleLibrary));

    // Again from the same file: the same entries.
    ASSERT_EQ(CallLibraryEntryForTest(kStompelLibrary, COM::kRegisterServerName), 0);
    EXPECT_EQ(FindRegisteredDriver("Stompel 3"), kStompelClass);
    EXPECT_EQ(FindRegisteredLibrary(kStompelClass), RealPath(kStompelLibrary));

    ASSERT_EQ(CallLibraryEntryForTest(kStompelLibrary, COM::kUnregisterServerName), 0);
    EXPECT_FALSE(FindRegisteredDriver("Stompel 3"));
    EXPECT_FALSE(FindRegisteredLibrary(kStompelClass));
    // Removing one class must leave the entries of the other alone, since both builds share one
    // store.
    EXPECT_EQ(FindRegisteredDriver("Brindle I/O"), kBrindleClass) << "the other build stays";
    EXPECT_EQ(CallLibraryEntryForTest(kStompelLibrary, COM::kUnregisterServerName), 0);
}

TEST(ComServer, ACopyInAnotherFolderRegistersItselfAndStartsItsOwnControlPanel) {
    // mkdtemp writes the final name over the X's, so the array must be writable and is read only
    // after the call.
    char pattern[] = "/tmp/tolvar-driver-copy-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string copy = folder + "/tav3asio.so";
    std::filesystem::copy_file(kStompelLibrary, copy);
    // A stand-in for the control-panel program that writes down how it was called: the note appears whole, under its
    // name only once it is written, so that the test never reads it half made.
    const std::string panel = folder + "/tav3cpl";
    // The temporary stream closes at the end of this statement. The script is therefore complete,
    // and no longer open for writing, before it is made executable and run.
    std::ofstream(panel)
        << "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho \"$@\" > \"$d/called.part\" && mv \"$d/called.part\" "
           "\"$d/called\"\n";
    ::chmod(panel.c_str(), 0755);

    // Both files carry the same class, so the second registration has to replace the path of the
    // first.
    ASSERT_EQ(CallLibraryEntryForTest(kStompelLibrary, COM::kRegisterServerName), 0);
    ASSERT_EQ(CallLibraryEntryForTest(copy.c_str(), COM::kRegisterServerName), 0);
    EXPECT_EQ(FindRegisteredLibrary(kStompelClass), RealPath(copy.c_str())) << "the class entry follows the new path";

    ASIOHOST::LoadedDriver driver;
    std::string error;
    ASSERT_TRUE(driver.Load(copy, kStompelClass, error)) << error;
    EXPECT_EQ(driver.Driver()->controlPanel(), ASE_OK);
    // controlPanel may return before the script has run, hence the bounded wait. The note can only
    // turn up in this folder if the driver started the panel beside its own file.
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(folder + "/called"); }));
    std::string arguments;
    std::getline(std::ifstream(folder + "/called"), arguments);
    EXPECT_EQ(arguments, "-asio");
    driver.Unload();
    std::filesystem::remove_all(folder);
}

TEST(ComServer, ARegistrationThatCannotBeWrittenFails) {
    // Settings folders below a plain file cannot be made.
    const auto before = FindRegisteredDriver("Stompel 3");
    // A folder below a plain file cannot be made even by root, whom permission bits would not
    // stop. XDG_CONFIG_HOME must be set for the process, since its value is used without a null
    // check.
    const std::string blocker = std::string(std::getenv("XDG_CONFIG_HOME")) + "-blocker";
    std::ofstream(blocker) << "x";
    // Copied into strings, because the pointers from getenv may not outlive the setenv calls
    // below.
    const std::string home = std::getenv("XDG_CONFIG_HOME");
    const std::string system = std::getenv("XDG_CONFIG_DIRS");
    ::setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (blocker + "/system").c_str(), 1);
    EXPECT_EQ(CallLibraryEntryForTest(kStompelLibrary, COM::kRegisterServerName), -1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", system.c_str(), 1);
    // Both variables are restored first, so this lookup uses the same settings as the one that
    // filled "before". Comparing optionals also covers a driver that was not registered at all.
    EXPECT_EQ(FindRegisteredDriver("Stompel 3"), before) << "what was there stays";
}

} // namespace
} // namespace MV::ASIO::TEST
