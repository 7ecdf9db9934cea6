#pragma once
// A pool of reusable objects made on demand by a factory: Take and Return from any thread without a lock. A return
// never allocates: for every object handed out the pool keeps a spare node ready to carry it back.

#include "gp/containers/AtomicStack.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace MV::GP {

template <typename T>
class ThreadSafePool {
public:
    using Factory = std::function<T*()>;
    using Deleter = std::function<void(T*)>;

    ThreadSafePool() = default;
    ThreadSafePool(const ThreadSafePool&) = delete;
    ThreadSafePool& operator=(const ThreadSafePool&) = delete;
    // Deletes the objects in the pool; objects still handed out are the caller's.
    ~ThreadSafePool() {
        if (!deleter_) deleter_ = [](T* object) { delete object; };
        Clear();
        DeleteNodes(spare_.PopAll());
    }

    void SetFactory(Factory factory) { factory_ = std::move(factory); }
    void SetDeleter(Deleter deleter) { deleter_ = std::move(deleter); }
    // Sets both functions and makes count objects in advance.
    void Init(std::uint32_t count, Factory factory, Deleter deleter) {
        SetFactory(std::move(factory));
        SetDeleter(std::move(deleter));
        Reserve(count);
    }
    // Makes n more objects and puts them into the pool. Throws std::bad_function_call without a factory.
    void Reserve(std::uint32_t n) {
        for (; n > 0; --n)
            available_.Push(MakeNode());
    }

    // An object from the pool, or a new one from the factory when the pool is empty; never null.
    T* Take() {
        AtomicStackLink* link;
        while ((link = available_.Pop()) == nullptr)
            available_.Push(MakeNode());
        auto* node = static_cast<Node*>(link);
        T* object = node->object;
        node->object = nullptr;
        handedOut_.fetch_add(1, std::memory_order_relaxed);
        spare_.Push(node);
        return object;
    }

    // Puts an object taken from this pool back. A null object is ignored. Allocates only when more objects come
    // back than were taken (an object the pool did not make).
    void Return(T* object) {
        if (object == nullptr) return;
        auto* node = static_cast<Node*>(spare_.Pop()); // normally one waits for every object handed out
        if (node == nullptr) {
            node = new Node;
            created_.fetch_add(1, std::memory_order_relaxed);
            handedOut_.fetch_add(1, std::memory_order_relaxed);
        }
        node->object = object;
        handedOut_.fetch_sub(1, std::memory_order_relaxed);
        available_.Push(node);
    }

    // Deletes every object in the pool with the deleter; objects handed out are not touched. Throws
    // std::bad_function_call when objects are in the pool and no deleter is set (they stay in the pool).
    void Clear() {
        AtomicStackLink* chain = available_.PopAll();
        if (chain != nullptr && !deleter_) {
            Node* last = static_cast<Node*>(chain);
            while (auto* n = last->next.load(std::memory_order_relaxed))
                last = static_cast<Node*>(n);
            available_.PushChain(chain, last);
            throw std::bad_function_call();
        }
        for (AtomicStackLink* n = chain; n != nullptr;) {
            AtomicStackLink* next = n->next.load(std::memory_order_relaxed);
            deleter_(static_cast<Node*>(n)->object);
            created_.fetch_sub(1, std::memory_order_relaxed);
            delete static_cast<Node*>(n);
            n = next;
        }
    }

    // Objects that exist (made and not yet deleted by Clear), and objects handed out now.
    [[nodiscard]] std::uint32_t CreatedCount() const noexcept { return created_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint32_t HandedOutCount() const noexcept { return handedOut_.load(std::memory_order_relaxed); }

private:
    struct Node : AtomicStackLink {
        T* object = nullptr;
    };

    Node* MakeNode() {
        if (!factory_) throw std::bad_function_call();
        auto* node = new Node;
        try {
            node->object = factory_();
        } catch (...) {
            delete node;
            throw;
        }
        created_.fetch_add(1, std::memory_order_relaxed);
        return node;
    }

    static void DeleteNodes(AtomicStackLink* n) noexcept {
        while (n != nullptr) {
            AtomicStackLink* next = n->next.load(std::memory_order_relaxed);
            delete static_cast<Node*>(n);
            n = next;
        }
    }

    Factory factory_;
    Deleter deleter_;
    AtomicStack available_;
    AtomicStack spare_;
    std::atomic<std::uint32_t> created_{0};
    std::atomic<std::uint32_t> handedOut_{0};
};

} // namespace MV::GP
