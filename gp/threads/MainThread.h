#pragma once
// The thread that started the library (the host's thread that loaded the module, in practice its GUI thread).

#include "gp/threads/Thread.h"

namespace MV::GP {

class MainThread : public Thread {
public:
    // Records the calling thread and becomes the library's main thread.
    MainThread();
    ~MainThread() override;
    void Run() override {}

    // The library's main thread, or null before start-up.
    [[nodiscard]] static MainThread* Get() noexcept;
};

// True the first time: makes the MainThread for the calling thread unless one exists. Later calls give false.
bool InitMainThread();
// Deletes the MainThread that InitMainThread made, when it is still the library's one; InitMainThread may run again.
void ExitMainThread();
// True on the library's main thread.
[[nodiscard]] bool IsMainThread() noexcept;

} // namespace MV::GP
