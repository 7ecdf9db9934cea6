#pragma once
// The tags a file carries beside its audio (a track's name and artist), as an ordered list of keyed entries.
// Every change takes the list's lock, so a reader thread and the GUI thread may share one stream's tags.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MV::MEDIA {

enum class MetadataKind : std::int32_t {
    Any = 0, // matches every kind in Find
    Text = 4,
    Bytes = 5,
};

struct MetadataEntry {
    std::string key;
    MetadataKind kind = MetadataKind::Text;
    std::string value; // the text without a terminator, or the bytes
};

class Metadata {
public:
    Metadata() = default;
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;
    virtual ~Metadata() = default;

    // Replaces an entry of the same key (of any kind) and appends the new one at the end.
    void Set(MetadataEntry entry);
    // The first entry whose key equals the key ignoring ASCII case and whose kind matches.
    [[nodiscard]] std::optional<MetadataEntry> Find(std::string_view key, MetadataKind kind) const;
    // True when an entry of that key and kind was there.
    bool Remove(std::string_view key, MetadataKind kind);
    void Clear();

    [[nodiscard]] std::size_t GetEntryCount() const;
    [[nodiscard]] bool HasChanged() const;

private:
    mutable std::mutex lock_;
    std::vector<MetadataEntry> entries_;
    bool changed_ = false;
};

} // namespace MV::MEDIA
