/*
 * Grows and counts the log's tree of entries; a pointer from NewAction stays good while its log
 * lives, however many entries follow.
 */
#include "presets/browser/TV4BrowserLog.h"

namespace MV::PM::MGR {

TV4BrowserLog::~TV4BrowserLog() = default;

TV4BrowserLogAction* TV4BrowserLog::NewAction() {
    children_.push_back(std::make_unique<TV4BrowserLogAction>());
    return children_.back().get();
}

int TV4BrowserLog::Count(std::int32_t kind) const {
    int count = 0;
    for (const auto& child : children_)
        count += child->GetKind() == kind ? 1 : child->Count(kind);
    return count;
}

} // namespace MV::PM::MGR
