/*
 * Runs Thread objects on POSIX threads and keeps track of which thread is the main one. Start
 * creates the thread and waits until it has published its kernel id, then records the handle,
 * applies the priority and opens a gate; only then does the new thread name itself and call Run.
 * The gate and the id live in a State shared by both sides, so either may drop its reference
 * first. The main thread is not created but adopted: its handle has an id but no State, so it is
 * never joined or detached here.
 */
#include "gp/threads/Thread.h"
#include "gp/threads/MainThread.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace MV::GP {

ThreadPriority::ThreadPriority(int level) noexcept {
    switch (level) {
    case 1:
        value_ = kHighest;
        break;
    case 2:
        value_ = kLowest;
        break;
    case 3:
    case 4:
        value_ = kTimeCritical;
        break;
    case 5:
        value_ = kIdle;
        break;
    case 6:
    case 7:
        value_ = kBelowNormal;
        break;
    default:
        value_ = kNormal;
        break;
    }
}

bool ApplyThreadPriority(pid_t threadId, ThreadPriority priority) noexcept {
    // The zero priority set here is what SCHED_IDLE and SCHED_OTHER require; only the real-time
    // case changes it.
    sched_param param{};
    switch (priority.value()) {
    case ThreadPriority::kTimeCritical:
        param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        return sched_setscheduler(threadId, SCHED_FIFO, &param) == 0;
    case ThreadPriority::kIdle:
        return sched_setscheduler(threadId, SCHED_IDLE, &param) == 0;
    default:
        break;
    }
    // Nice levels take effect under the ordinary policy, so a thread that was idle or
    // time-critical is moved back to it first.
    if (sched_getscheduler(threadId) != SCHED_OTHER && sched_setscheduler(threadId, SCHED_OTHER, &param) != 0) {
        return false;
    }
    // Relative to the calling thread's nice value; raising above it needs the system's permission.
    errno = 0;
    // -1 is also a valid nice value, so only errno, cleared before the call, tells a failure from
    // a result.
    const int base = getpriority(PRIO_PROCESS, 0);
    if (base == -1 && errno != 0) return false;
    // Nice values run the other way from priorities: from a base of 0, kHighest (2) gives -2 and
    // kLowest (-2) gives 2.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), base - priority.value()) == 0;
}

pid_t GetCurrentThreadId() noexcept {
    return gettid();
}

void GetCurrentThreadInfo(ThreadInfo& out) noexcept {
    out = ThreadInfo{true, pthread_self(), gettid()};
}

void SetThreadName(const std::string& name) noexcept {
    constexpr std::size_t kMaxName = 15; // the system's limit, without the terminator
    // With 14 ASCII bytes and a two-byte character, length starts at 15, where name[15] is a
    // continuation byte; the loop steps back to 14 and the whole character is dropped.
    std::size_t length = name.size() < kMaxName ? name.size() : kMaxName;
    // Do not cut a UTF-8 sequence in half.
    while (length < name.size() && length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    pthread_setname_np(pthread_self(), name.substr(0, length).c_str());
}

// The start gate a new thread waits at until its owner has recorded it (and, when started suspended, resumed it).
struct ThreadHandle::State {
    enum class Gate { Closed, Open, CalledOff };
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    pid_t id = 0;
    Gate gate = Gate::Closed;

    void SetGate(Gate g) {
        std::lock_guard lock(mutex);
        // The first decision is final: a call-off after the gate has opened does not stop the
        // thread, and a Resume after a call-off does not start it.
        if (gate == Gate::Closed) gate = g;
        changed.notify_all();
    }
};

struct ThreadStart {
    Thread* thread;
    std::shared_ptr<ThreadHandle::State> state;

    static void* Entry(void* argument) {
        // Takes ownership of the start record, which also keeps the State alive until this
        // function returns, whatever becomes of the handle.
        std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
        auto& s = *start->state;
        {
            std::unique_lock lock(s.mutex);
            s.id = gettid();
            s.running = true;
            s.changed.notify_all();
            // Waiting releases the mutex, which lets Start see running and read the id.
            s.changed.wait(lock, [&] { return s.gate != ThreadHandle::State::Gate::Closed; });
            if (s.gate == ThreadHandle::State::Gate::CalledOff) return nullptr;
        }
        Thread* thread = start->thread;
        SetThreadName(thread->name());
        thread->Run();
        if (thread->autoDelete_) {
            pthread_detach(pthread_self());
            ThreadHandle& h = thread->handle_;
            // With state_ empty, the destructor of the handle has nothing to join; otherwise
            // delete would deal with a thread that is already detached.
            h.state_.reset();
            h.handle_ = pthread_t{};
            h.id_ = 0;
            delete thread;
        }
        return nullptr;
    }
};

ThreadHandle::~ThreadHandle() {
    // A thread still behind its gate ends without calling Run; one already let through is waited
    // for until it ends. A thread destroying its own handle must not join itself.
    if (state_ && !joined_ && !pthread_equal(handle_, pthread_self())) {
        state_->SetGate(State::Gate::CalledOff);
        pthread_join(handle_, nullptr);
    }
}

bool ThreadHandle::Start(Thread* thread, ThreadPriority priority, std::size_t stackSize, bool startSuspended) {
    if (thread == nullptr || IsSet()) return false;
    auto state = std::make_shared<State>();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0) pthread_attr_setstacksize(&attr, stackSize);
    // Owned by the new thread once pthread_create succeeds, so it is deleted here only on failure.
    auto* start = new ThreadStart{thread, state};
    pthread_t handle{};
    const int failed = pthread_create(&handle, &attr, &ThreadStart::Entry, start);
    pthread_attr_destroy(&attr);
    if (failed != 0) {
        delete start;
        return false;
    }
    {
        std::unique_lock lock(state->mutex);
        // Until running is set, the id is still 0, which the scheduling calls would take as the
        // calling thread.
        state->changed.wait(lock, [&] { return state->running; });
    }
    state_ = state;
    handle_ = handle;
    id_ = state->id;
    joined_ = false;
    ApplyThreadPriority(id_, priority);
    // From here on an auto-delete thread may run and delete `thread`, and with it this handle.
    if (!startSuspended) state->SetGate(State::Gate::Open);
    return true;
}

void ThreadHandle::Resume() noexcept {
    if (state_) state_->SetGate(State::Gate::Open);
}

void ThreadHandle::SetPriority(ThreadPriority priority) noexcept {
    if (IsSet()) ApplyThreadPriority(id_, priority);
}

void ThreadHandle::Join() noexcept {
    // The handle stays set after a join, so Start refuses until Close has cleared it.
    if (!state_ || joined_ || pthread_equal(handle_, pthread_self())) return;
    pthread_join(handle_, nullptr);
    joined_ = true;
}

bool ThreadHandle::Close() noexcept {
    if (!IsSet()) return false;
    // A joined thread must not be detached, as its pthread_t is no longer valid; an adopted one
    // has no state_ and is only forgotten.
    if (state_ && !joined_) {
        state_->SetGate(State::Gate::CalledOff); // a thread still suspended ends without running
        pthread_detach(handle_);
    }
    state_.reset();
    handle_ = pthread_t{};
    id_ = 0;
    joined_ = false;
    adopted_ = false;
    return true;
}

void ThreadHandle::Adopt() noexcept {
    handle_ = pthread_self();
    id_ = gettid();
    adopted_ = true;
}

Thread::~Thread() = default;

bool Thread::Start(std::string name, ThreadPriority priority, bool startSuspended) {
    // Tested before anything is stored, because a running thread may be reading name_.
    if (handle_.IsSet()) return false;
    name_ = std::move(name);
    priority_ = priority;
    return handle_.Start(this, priority_, 0, startSuspended);
}

namespace {
std::atomic<MainThread*> mainThread{nullptr};
MainThread* ownMainThread = nullptr;
bool mainThreadInitialised = false;
} // namespace

MainThread::MainThread() {
    handle().Adopt();
    SetName("MainThread");
    mainThread.store(this, std::memory_order_release);
}

MainThread::~MainThread() {
    MainThread* self = this;
    // Clears the registration only if it still names this object, so a MainThread constructed
    // later stays registered. On a mismatch the exchange overwrites self, hence the local copy.
    mainThread.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    handle().Close();
}

MainThread* MainThread::Get() noexcept {
    return mainThread.load(std::memory_order_acquire);
}

bool InitMainThread() {
    if (mainThreadInitialised) return false;
    // A MainThread registered by someone else is used as it is and not owned, so ExitMainThread
    // will not delete it. The calling thread becomes the main thread when one is made here.
    if (MainThread::Get() == nullptr) ownMainThread = new MainThread;
    mainThreadInitialised = true;
    return true;
}

void ExitMainThread() {
    if (ownMainThread != nullptr && MainThread::Get() == ownMainThread) delete ownMainThread;
    ownMainThread = nullptr;
    mainThreadInitialised = false;
}

bool IsMainThread() noexcept {
    const MainThread* m = MainThread::Get();
    return m != nullptr && m->handle().id() == gettid();
}

} // namespace MV::GP
