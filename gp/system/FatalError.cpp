#include "gp/system/FatalError.h"

#include "gp/system/Log.h"
#include "gp/system/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace MV::GP {

namespace {

// One at load: the first two calls find it at 1 and 0 before their decrement; a third finds it negative.
std::atomic<int> gFatalEntries{1};

} // namespace

void FatalError(FatalSource source, int line, const FatalText* message) {
    if (gFatalEntries.fetch_sub(1, std::memory_order_acq_rel) < 0) ::_exit(1);

    char text[kMaxFatalTextBytes];
    const int length = source.size() > 512 ? 512 : static_cast<int>(source.size());
    if (message != nullptr)
        std::snprintf(text, sizeof(text), "Error %.*s:%d\n\n%s", length, source.data(), line, message->c_str());
    else
        std::snprintf(text, sizeof(text), "Error %.*s:%d", length, source.data(), line);

    char16_t wide[kMaxFatalTextBytes];
    const std::size_t units = CopyNarrowToWide(wide, text);
    ShowMessageBox(std::u16string_view(wide, units), MessageButtons::Ok);

    std::fflush(nullptr);
    ::fcloseall();
    ::_exit(1);
}

} // namespace MV::GP
