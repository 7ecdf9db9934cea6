#include "gp/system/CrashReport.h"

#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"
#include "gp/text/DateFormat.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

namespace MV::GP {

namespace {

// Everything the signal handler reads is prepared beforehand in fixed static buffers: the handler must not allocate.
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kMessageBytes = 8192;
constexpr int kMaxFrames = 64;
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<int> gState{0};
std::mutex gControlLock; // serialises enabling and disabling
std::uint8_t gKinds = 0;
char gCaption[kPathBytes];
char gStartTime[128];
char gFolder[kPathBytes];
char gFullPath[kPathBytes];
char gMiniPath[kPathBytes];
char gMessage[kMessageBytes];
struct sigaction gPrevious[kCrashSignals.size()];
bool gInstalled = false;
// The executable segments of the module that holds this code, for CrashScope::Module; none for the process.
struct CodeRange {
    std::uintptr_t begin, end;
};
constexpr std::size_t kMaxCodeRanges = 16;
CodeRange gModuleCode[kMaxCodeRanges];
std::size_t gModuleCodeCount = 0;
bool gModuleOnly = false;
constexpr std::u16string_view kMakerFolderName = u"Morvane";
constexpr std::u16string_view kCrashFolderName = u"Crashlogs";

void CopyText(char* buffer, std::size_t capacity, std::string_view text) {
    const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The user's short date, a blank and the 24-hour time; empty when the locale gives no text.
std::string LocalDateAndTime() {
    const SystemTime now = GetLocalSystemTime();
    WideBuffer date;
    WideBuffer time;
    if (!FormatSystemDate(now, date) || !FormatSystemTime(now, time)) return {};
    return WStringToUtf8(std::u16string(date.Data()) + u" " + time.Data());
}

bool InModule(std::uintptr_t address) {
    for (std::size_t i = 0; i < gModuleCodeCount; ++i)
        if (address >= gModuleCode[i].begin && address < gModuleCode[i].end) return true;
    return false;
}

// Finds the loaded object that holds this function and keeps its executable segments.
void FindModuleCode() {
    gModuleCodeCount = 0;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) -> int {
            const auto here = reinterpret_cast<std::uintptr_t>(&FindModuleCode);
            CodeRange found[kMaxCodeRanges];
            std::size_t count = 0;
            bool holds = false;
            for (int i = 0; i < info->dlpi_phnum && count < kMaxCodeRanges; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
                const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                found[count++] = {begin, begin + segment.p_memsz};
                holds = holds || (here >= begin && here < begin + segment.p_memsz);
            }
            if (!holds) return 0;
            std::memcpy(gModuleCode, found, count * sizeof(CodeRange));
            gModuleCodeCount = count;
            return 1;
        },
        nullptr);
}

// Whether the crash is this module's: the faulting instruction lies in it, or, past the handler's own frames, a
// frame of the interrupted stack does (an abort this module asked for). Async-signal-safe once the unwinder is
// loaded (Prepare).
bool CrashIsOurs(void* context) {
    if (!gModuleOnly) return true;
    if (context != nullptr) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        if (InModule(static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]))) return true;
    }
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    int i = 0;
    while (i < count && !InModule(reinterpret_cast<std::uintptr_t>(frames[i])))
        ++i; // frames of the unwinder's own callers (a sanitizer wraps backtrace)
    while (i < count && InModule(reinterpret_cast<std::uintptr_t>(frames[i])))
        ++i; // the handler's frames
    for (; i < count; ++i)
        if (InModule(reinterpret_cast<std::uintptr_t>(frames[i]))) return true;
    return false;
}

void Prepare(std::u16string_view applicationName, std::uint8_t kinds, CrashScope scope) {
    gKinds = kinds;
    gModuleOnly = scope == CrashScope::Module;
    if (gModuleOnly) FindModuleCode();
    const std::string name = WStringToUtf8(applicationName);
    CopyText(gCaption, sizeof(gCaption), name);

    // Documents/Morvane/<application>/Crashlogs/, made only when a report is written. Without a documents folder
    // that is a whole path there is no report: a relative one would be the host's working folder.
    FilePath folderPath;
    std::string folder;
    if (GetDocumentsFolder(folderPath, kMakerFolderName)) {
        AppendMakerSubfolder(folderPath, false, applicationName);
        AppendMakerSubfolder(folderPath, false, kCrashFolderName);
        folder = WStringToUtf8(folderPath.GetDirectory(true));
        if (!folder.starts_with('/')) folder.clear();
    }
    CopyText(gFolder, sizeof(gFolder), folder);

    const std::string startTime = LocalDateAndTime();
    CopyText(gStartTime, sizeof(gStartTime), startTime);
    const std::string base = folder + MakeCrashReportBaseName(startTime, name);
    CopyText(gFullPath, sizeof(gFullPath), folder.empty() ? std::string() : base + "-full.mvcrash");
    CopyText(gMiniPath, sizeof(gMiniPath), folder.empty() ? std::string() : base + "-mini.mvcrash");

    const char* shownPath = kinds == kFullCrashReport ? gFullPath : gMiniPath;
    std::string message = name;
    message += " has encountered a major problem and has been terminated.\n";
    if (!folder.empty()) {
        message += "\nA crashlog file has been created at the followig location:\n\n";
        message += shownPath;
        message +=
            "\n\nPlease provide this crashlog to the Morvane technical support.\n\nThank you for your cooperation!\n";
    }
    CopyText(gMessage, sizeof(gMessage), message);

    // The first backtrace loads the unwinder; do it now rather than inside the signal handler.
    void* frames[2];
    (void)::backtrace(frames, 2);
}

// Appends text to a fixed buffer; async-signal-safe.
class SignalSafeText {
public:
    void Append(const char* text) {
        while (*text != '\0' && length_ < sizeof(buffer_))
            buffer_[length_++] = *text++;
    }
    void AppendNumber(unsigned long long value, unsigned base = 10) {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && n < 32);
        if (base == 16) Append("0x");
        while (n > 0 && length_ < sizeof(buffer_))
            buffer_[length_++] = digits[--n];
    }
    [[nodiscard]] bool WriteTo(int fd) const {
        std::size_t done = 0;
        while (done < length_) {
            const ssize_t n = ::write(fd, buffer_ + done, length_ - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    char buffer_[2048];
    std::size_t length_ = 0;
};

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGFPE:
        return "SIGFPE (arithmetic exception)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "signal";
    }
}

bool CopyFileTo(const char* source, int fd) {
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (::write(fd, buffer, static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

// Makes each missing level of the reports' folder; async-signal-safe (mkdir is a system call).
void MakeReportFolder() {
    char level[kPathBytes];
    for (std::size_t i = 1; gFolder[i] != '\0' && i < sizeof(level); ++i) {
        if (gFolder[i] != '/') continue;
        std::memcpy(level, gFolder, i);
        level[i] = '\0';
        (void)::mkdir(level, 0755);
    }
}

bool WriteReport(const char* path, bool full, int signal, const siginfo_t* info) {
    if (path[0] == '\0') return false;
    MakeReportFolder();
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    SignalSafeText header;
    header.Append(gCaption);
    header.Append(full ? " crash report (full)\n" : " crash report\n");
    header.Append("Started: ");
    header.Append(gStartTime);
    header.Append("\nSignal: ");
    header.AppendNumber(static_cast<unsigned>(signal));
    header.Append(" ");
    header.Append(SignalName(signal));
    if (info != nullptr) {
        header.Append(", code ");
        header.AppendNumber(static_cast<unsigned>(info->si_code < 0 ? -info->si_code : info->si_code));
        if (info->si_code < 0) header.Append(" (negative)");
        header.Append(", address ");
        header.AppendNumber(reinterpret_cast<std::uintptr_t>(info->si_addr), 16);
    }
    header.Append("\nProcess: ");
    header.AppendNumber(static_cast<unsigned>(::getpid()));
    header.Append(", thread: ");
    header.AppendNumber(static_cast<unsigned long long>(::gettid()));
    header.Append("\n\nBacktrace:\n");
    bool ok = header.WriteTo(fd);

    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);

    if (full) {
        SignalSafeText section;
        section.Append("\nMemory map:\n");
        ok = section.WriteTo(fd) && ok;
        ok = CopyFileTo("/proc/self/maps", fd) && ok;
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// The full report first when asked for; the short one only when the full one (if asked for) was written.
bool WriteCrashReports(int signal, const siginfo_t* info) {
    bool ok = true;
    if ((gKinds & kFullCrashReport) != 0) ok = WriteReport(gFullPath, true, signal, info);
    if ((gKinds & kMiniCrashReport) != 0 && ok) ok = WriteReport(gMiniPath, false, signal, info);
    const std::size_t length = std::strlen(gMessage);
    (void)!::write(STDERR_FILENO, gMessage, length);
    return ok;
}

int SignalIndex(int signal) {
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        if (kCrashSignals[i] == signal) return static_cast<int>(i);
    return -1;
}

void CrashSignalHandler(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    int expected = static_cast<int>(CrashReportState::Armed);
    if (CrashIsOurs(context) && gState.compare_exchange_strong(expected, static_cast<int>(CrashReportState::Reported)))
        (void)WriteCrashReports(signal, info);
    errno = savedErrno;

    const int index = SignalIndex(signal);
    const struct sigaction previous = gPrevious[index];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // An ignored signal that was sent (not caused by a fault) stays ignored, as the host asked.
    if (previous.sa_handler == SIG_IGN && info != nullptr && info->si_code <= 0) return;
    // The default action: it takes place when the handler returns, or when the faulting instruction runs again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    struct sigaction action {};
    action.sa_sigaction = CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        ::sigaction(kCrashSignals[i], &action, &gPrevious[i]);
    gInstalled = true;
}

void RestoreHandlers() {
    if (!gInstalled) return;
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kCrashSignals[i], nullptr, &current);
        // A handler the host installed after ours stays; it may chain to ours, which stays harmless while off.
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == CrashSignalHandler)
            ::sigaction(kCrashSignals[i], &gPrevious[i], nullptr);
    }
    gInstalled = false;
}

} // namespace

std::string MakeCrashReportBaseName(std::string_view dateAndTime, std::string_view applicationName) {
    std::string base(dateAndTime);
    base += " - ";
    base += applicationName;
    for (char& c : base)
        if (std::strchr("\\/:*?\"<>|", c) != nullptr && c != '\0') c = '_';
    return base;
}

bool EnableCrashReports(std::u16string_view applicationName, std::uint8_t kinds, CrashScope scope) {
    std::lock_guard guard(gControlLock);
    if (gState.load() == static_cast<int>(CrashReportState::Off)) {
        Prepare(applicationName, kinds, scope);
        InstallHandlers();
    }
    gState.store(static_cast<int>(CrashReportState::Armed));
    return true;
}

void DisableCrashReports() {
    std::lock_guard guard(gControlLock);
    gState.store(static_cast<int>(CrashReportState::Off));
    RestoreHandlers();
}

CrashReportState GetCrashReportState() {
    return static_cast<CrashReportState>(gState.load());
}

CrashReportNames GetCrashReportNames() {
    std::lock_guard guard(gControlLock);
    CrashReportNames names;
    names.folder.SetDirectory(Utf8ToWString(gFolder), true);
    names.fullReportPath.Set(Utf8ToWString(gFullPath));
    names.miniReportPath.Set(Utf8ToWString(gMiniPath));
    names.message = Utf8ToWString(gMessage);
    names.kinds = gKinds;
    return names;
}

} // namespace MV::GP
