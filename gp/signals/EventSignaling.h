#pragma once
// A thread-safe multicast signal: Emit calls every connected callback, in connection order, on the emitting
// thread, under the signal's lock. A connection is a scoped object: destroying it disconnects. Once Disconnect has
// returned on another thread the callback is not running and will not run again; a callback may disconnect itself
// (or others) while it runs, and a callback connected during an emission is first called by the next one.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace MV::GP {

namespace DETAIL {

// The part of a signal that its connections can outlive.
class SignalCore {
public:
    virtual ~SignalCore() = default;
    virtual void Disconnect(std::uint64_t id) = 0;
};

} // namespace DETAIL

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(std::weak_ptr<DETAIL::SignalCore> core, std::uint64_t id)
        : core_(std::move(core))
        , id_(id) {}
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ScopedConnection(ScopedConnection&& other) noexcept
        : core_(std::move(other.core_))
        , id_(other.id_) {
        other.id_ = 0;
    }
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            core_ = std::move(other.core_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    ~ScopedConnection() { Disconnect(); }

    // Safe after the signal is gone, and twice.
    void Disconnect() {
        if (id_ == 0) return;
        if (auto core = core_.lock()) core->Disconnect(id_);
        core_.reset();
        id_ = 0;
    }
    // Leaves the callback connected for the signal's life; this object no longer refers to it.
    void Release() noexcept {
        core_.reset();
        id_ = 0;
    }
    [[nodiscard]] bool IsConnected() const noexcept { return id_ != 0 && !core_.expired(); }

private:
    std::weak_ptr<DETAIL::SignalCore> core_;
    std::uint64_t id_ = 0;
};

template <typename... Args>
class EventSignaling {
public:
    using Callback = std::function<void(Args...)>;

    EventSignaling()
        : core_(std::make_shared<Core>()) {}
    EventSignaling(const EventSignaling&) = delete;
    EventSignaling& operator=(const EventSignaling&) = delete;
    ~EventSignaling() { DisconnectAll(); }

    // Appends the callback. Keep the connection for as long as the callback may run.
    [[nodiscard]] ScopedConnection Connect(Callback callback) {
        std::lock_guard lock(core_->mutex);
        const std::uint64_t id = ++core_->lastId;
        core_->slots.push_back(Slot{id, std::move(callback), true});
        return ScopedConnection(core_, id);
    }

    void DisconnectAll() {
        std::lock_guard lock(core_->mutex);
        for (Slot& s : core_->slots)
            s.live = false;
        core_->Compact();
    }

    // Every callback gets its own copy of the arguments.
    void Emit(const Args&... args) const {
        Core& c = *core_;
        std::lock_guard lock(c.mutex);
        struct Depth {
            Core& c;
            explicit Depth(Core& core)
                : c(core) {
                ++c.emitting;
            }
            ~Depth() {
                if (--c.emitting == 0) c.Compact();
            }
        } depth(c);
        const std::size_t n = c.slots.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (c.slots[i].live) c.slots[i].callback(args...);
        }
    }

    [[nodiscard]] std::size_t ConnectionCount() const {
        std::lock_guard lock(core_->mutex);
        std::size_t n = 0;
        for (const Slot& s : core_->slots)
            n += s.live ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        std::uint64_t id;
        Callback callback;
        bool live;
    };

    struct Core : DETAIL::SignalCore {
        std::recursive_mutex mutex;
        std::deque<Slot> slots; // references stay valid while callbacks append
        std::uint64_t lastId = 0;
        int emitting = 0;

        void Disconnect(std::uint64_t id) override {
            std::lock_guard lock(mutex);
            for (Slot& s : slots) {
                if (s.id == id) s.live = false;
            }
            Compact();
        }
        // A callback is destroyed only when no emission runs on it.
        void Compact() {
            if (emitting != 0) return;
            std::erase_if(slots, [](const Slot& s) { return !s.live; });
        }
    };

    std::shared_ptr<Core> core_;
};

} // namespace MV::GP
