#pragma once
// One state decided by conditions that several panels contribute: each entry is required (all of them must hold)
// or sufficient (one that holds decides at once). The owner of the state installs the receiver and evaluates
// whenever a condition may have changed. GUI thread; entries may add entries while they run, which count from the
// next evaluation.

#include <functional>
#include <mutex>
#include <vector>

namespace MV::TAV::GUI {

class DistributedConstraint {
public:
    enum class Mode : int { Sufficient = 0, Required = 1 };

    struct Entry {
        std::function<bool()> condition;
        Mode mode = Mode::Required;
    };

    void Add(Entry entry) {
        std::lock_guard hold(lock);
        entries.push_back(std::move(entry));
    }
    void SetReceiver(std::function<void(bool)> r) {
        std::lock_guard hold(lock);
        receiver = std::move(r);
    }
    // The result: true without entries; a sufficient entry that holds gives true at once; otherwise every required
    // entry must hold. Nothing happens without a receiver; an entry without a condition counts as not holding.
    void Evaluate() {
        std::vector<Entry> copy;
        std::function<void(bool)> to;
        {
            std::lock_guard hold(lock);
            copy = entries;
            to = receiver;
        }
        if (!to) return;
        bool result = true;
        for (const Entry& entry : copy) {
            const bool holds = entry.condition && entry.condition();
            if (entry.mode == Mode::Sufficient) {
                if (holds) {
                    to(true);
                    return;
                }
            } else {
                result = result && holds;
            }
        }
        to(result);
    }

private:
    std::mutex lock;
    std::vector<Entry> entries;
    std::function<void(bool)> receiver;
};

} // namespace MV::TAV::GUI
