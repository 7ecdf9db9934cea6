#pragma once
// One control panel per user: the first start holds a lock file in a folder of the user's own under
// $XDG_RUNTIME_DIR and listens beside it; a later start finds the lock taken, asks the first one to show its window
// and ends. The lock is held until the process ends.

#include <functional>
#include <string>
#include <thread>

namespace MV::PANEL {

class SingleInstance {
public:
    enum class Outcome {
        First,       // this process holds the lock; Listen for later starts
        AskedFirst,  // another process holds it and was asked to show itself
        OtherSilent, // another process holds it and could not be reached
        NoPlace,     // no private folder for the lock: run without the rule
    };

    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // The folder is $XDG_RUNTIME_DIR/<folderName>, made with mode 0700 when missing.
    [[nodiscard]] Outcome Claim(std::string_view folderName);
    // First only: every later start's request calls show on the listening thread (it must only post).
    [[nodiscard]] bool Listen(std::function<void()> show);

private:
    void Serve();

    std::string folder_;
    int lock_ = -1;
    int listener_ = -1;
    int stop_ = -1;
    std::function<void()> show_;
    std::thread thread_;
};

} // namespace MV::PANEL
