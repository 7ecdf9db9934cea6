/*
 * Keeps tags in a vector in insertion order, with a change flag that nothing here resets. Each
 * public method holds the one non-recursive mutex for its whole body, so none may call another
 * from inside.
 */
#include "media/stream/Metadata.h"

#include "gp/text/Case.h"

#include <algorithm>

namespace MV::MEDIA {

namespace {
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && GP::CompareAsciiNoCaseN(a, b, std::string_view::npos) == 0;
}
// Any is a wildcard only as the wanted kind: an entry stored as Any is not matched by Text.
bool Matches(const MetadataEntry& entry, std::string_view key, MetadataKind kind) {
    return SameKey(entry.key, key) && (kind == MetadataKind::Any || entry.kind == kind);
}
} // namespace

void Metadata::Set(MetadataEntry entry) {
    const std::lock_guard guard(lock_);
    // Exact comparison, unlike Find: setting "title" after "Title" keeps both, and Find returns
    // the older.
    std::erase_if(entries_, [&](const MetadataEntry& existing) { return existing.key == entry.key; });
    entries_.push_back(std::move(entry));
    changed_ = true;
}

std::optional<MetadataEntry> Metadata::Find(std::string_view key, MetadataKind kind) const {
    const std::lock_guard guard(lock_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const MetadataEntry& e) { return Matches(e, key, kind); });
    if (found == entries_.end()) return std::nullopt;
    // Copied before the guard unlocks, so later list changes cannot reach the caller's entry.
    return *found;
}

bool Metadata::Remove(std::string_view key, MetadataKind kind) {
    const std::lock_guard guard(lock_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const MetadataEntry& e) { return Matches(e, key, kind); });
    if (found == entries_.end()) return false;
    // Erases the first match only.
    entries_.erase(found);
    changed_ = true;
    return true;
}

void Metadata::Clear() {
    const std::lock_guard guard(lock_);
    entries_.clear();
    // Raised even if the list was already empty.
    changed_ = true;
}

std::size_t Metadata::GetEntryCount() const {
    const std::lock_guard guard(lock_);
    return entries_.size();
}

bool Metadata::HasChanged() const {
    const std::lock_guard guard(lock_);
    return changed_;
}

} // namespace MV::MEDIA
