#pragma once
// The base of every worker thread of the module. A subclass implements Run; its owner starts it with a name and a
// priority, asks it to stop through a flag of the subclass's own, joins it and deletes it. Every thread names itself
// for the debugger before Run.

#include <atomic>
#include <cstdint>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/types.h>

namespace MV::GP {

// The priority a thread is started with, from the library's priority levels.
class ThreadPriority {
public:
    // Relative priorities: 0 normal, 2 highest, -2 lowest, 15 time-critical, -15 idle, -1 below normal.
    enum Value : std::int32_t {
        kIdle = -15,
        kLowest = -2,
        kBelowNormal = -1,
        kNormal = 0,
        kHighest = 2,
        kTimeCritical = 15,
    };

    ThreadPriority() = default;
    // Levels: 0 normal, 1 highest, 2 lowest, 3 and 4 time-critical, 5 idle, 6 and 7 below normal, others normal.
    explicit ThreadPriority(int level) noexcept;
    [[nodiscard]] std::int32_t value() const noexcept { return value_; }

private:
    std::int32_t value_ = kNormal;
};

// Applies a priority to the thread with the given kernel id: nice levels for the ordinary ones, the idle policy for
// idle, and the real-time policy for time-critical when the system allows it. False when the system refused.
bool ApplyThreadPriority(pid_t threadId, ThreadPriority priority) noexcept;

class Thread;

// Identity of a thread: its POSIX handle (when there is one) and its kernel id.
struct ThreadInfo {
    bool hasHandle = false;
    pthread_t handle{};
    pid_t id = 0;

    // Without a handle on either side, equal only when neither has one; otherwise by kernel id.
    [[nodiscard]] bool Equals(const ThreadInfo& other) const noexcept {
        if (!hasHandle || !other.hasHandle) return hasHandle == other.hasHandle;
        return id == other.id;
    }
};

void GetCurrentThreadInfo(ThreadInfo& out) noexcept;
[[nodiscard]] pid_t GetCurrentThreadId() noexcept;

// Names the calling thread for the debugger; the system keeps the first 15 bytes.
void SetThreadName(const std::string& name) noexcept;

// The running thread of a Thread object: started, joined and closed by the owner on the owner's thread.
class ThreadHandle {
public:
    ThreadHandle() = default;
    ThreadHandle(const ThreadHandle&) = delete;
    ThreadHandle& operator=(const ThreadHandle&) = delete;
    ~ThreadHandle();

    // Starts thread->Run on a new thread with the priority (stack size 0: the default). With startSuspended the
    // thread waits, priority already set and nothing run (not even the naming), until Resume. False when the
    // system cannot make the thread; the handle then stays empty.
    bool Start(Thread* thread, ThreadPriority priority, std::size_t stackSize = 0, bool startSuspended = false);
    // Lets a thread started suspended run.
    void Resume() noexcept;
    void SetPriority(ThreadPriority priority) noexcept;
    // Waits without limit for the thread to end; nothing without a handle, or on the thread itself.
    void Join() noexcept;
    // Releases the handle (the thread runs on, detached, when it was not joined); false when there is none.
    bool Close() noexcept;

    [[nodiscard]] bool IsSet() const noexcept { return state_ != nullptr || adopted_; }
    [[nodiscard]] pid_t id() const noexcept { return id_; }
    [[nodiscard]] ThreadInfo info() const noexcept { return ThreadInfo{IsSet(), handle_, id_}; }

private:
    friend class MainThread;
    friend struct ThreadStart;
    struct State;
    // Records the calling thread without owning it (the main thread).
    void Adopt() noexcept;

    std::shared_ptr<State> state_;
    pthread_t handle_{};
    pid_t id_ = 0;
    bool joined_ = false;
    bool adopted_ = false;
};

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // The owner joins the thread before deleting it; a thread started suspended and never resumed is called off.
    virtual ~Thread();

    // The thread's body.
    virtual void Run() = 0;

    // The owner's start: when the thread has no handle yet, stores the name and the priority and starts it. A
    // thread that has a handle is not started again (false).
    bool Start(std::string name, ThreadPriority priority = ThreadPriority{}, bool startSuspended = false);

    ThreadHandle& handle() noexcept { return handle_; }
    [[nodiscard]] const ThreadHandle& handle() const noexcept { return handle_; }
    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] ThreadPriority priority() const noexcept { return priority_; }
    void SetPriority(ThreadPriority priority) noexcept { priority_ = priority; }
    // When set before the start, the thread releases its handle and deletes its object after Run returns; the
    // owner must not touch the object once it may have run.
    void SetAutoDelete(bool autoDelete) noexcept { autoDelete_ = autoDelete; }
    [[nodiscard]] bool autoDelete() const noexcept { return autoDelete_; }

private:
    friend struct ThreadStart;
    ThreadPriority priority_;
    ThreadHandle handle_;
    bool autoDelete_ = false;
    std::string name_;
};

} // namespace MV::GP
