#pragma once
// The reference-counted caches behind pictures and fonts. A cache holds one entry per resource id; an entry keeps
// the properties its map gives the resource and, while anyone holds it, the loaded resource itself. Maps ("PM",
// "FM") list the ids of a set of forms with their properties, so that nothing but the resource needs reading later.
//
// Map record: u32 version (3 written; 2 or less: no entries follow), u32 count, then per entry u32 id and the
// entry's properties, in ascending id order. GUI thread only.

#include "gp/storage/Stream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace MV::MGL::DETAIL {

// Where a cache finds the bytes of its resources: the resource manager that owns it.
class ResourceOpener {
public:
    virtual ~ResourceOpener() = default;
    // A reader over the resource, or null when it does not exist.
    [[nodiscard]] virtual std::unique_ptr<GP::Stream> OpenResource(std::int32_t id, std::string_view type) = 0;
};

template <class T>
class ResourceEntry {
public:
    using Resource = T;
    virtual ~ResourceEntry() = default;
    virtual void SetResource(std::unique_ptr<T> resource) { resource_ = std::move(resource); }
    // The map's per-entry field; plain entries store a u32 written as 0 and ignored on reading.
    [[nodiscard]] virtual bool ReadProperties(GP::Stream& stream) {
        (void)stream.ReadUInt32();
        return stream.IsGood();
    }
    [[nodiscard]] virtual bool WriteProperties(GP::Stream& stream) {
        stream.WriteUInt32(0);
        return stream.IsGood();
    }

    [[nodiscard]] T* GetResource() const { return resource_.get(); }
    void DropResource() { resource_.reset(); }
    [[nodiscard]] std::int32_t GetReferences() const { return references_; }
    void AddReference() { ++references_; }
    void DropReference() {
        if (references_ > 0) --references_;
    }

private:
    std::unique_ptr<T> resource_;
    std::int32_t references_ = 0;
};

template <class E>
class ResourceManagerBase {
public:
    using Entry = E;
    using Resource = typename E::Resource;

    explicit ResourceManagerBase(ResourceOpener* opener)
        : opener_(opener) {}
    ResourceManagerBase(const ResourceManagerBase&) = delete;
    ResourceManagerBase& operator=(const ResourceManagerBase&) = delete;
    virtual ~ResourceManagerBase() = default;

    // Reads the map of that id; id 0 reads nothing and succeeds. A missing or short map fails (entries read so far
    // stay).
    virtual bool Load(std::int32_t mapId) {
        if (mapId == 0) {
            loaded_ = true;
            return true;
        }
        std::unique_ptr<GP::Stream> stream = Open(mapId, GetResourceType());
        loaded_ = stream != nullptr && ReadMap(*stream);
        return loaded_;
    }
    // One more map into a loaded cache.
    virtual bool AddMap(std::int32_t mapId) {
        if (!loaded_ || mapId == 0) return false;
        std::unique_ptr<GP::Stream> stream = Open(mapId, GetResourceType());
        return stream != nullptr && ReadMap(*stream);
    }
    // Deletes every entry with its resource, held or not: every user must have released first.
    virtual void Unload() {
        entries_.clear();
        loaded_ = false;
    }
    // The resource, made on first use; one reference more, also when it cannot be made (the result is then null).
    virtual Resource* Acquire(std::int32_t id, std::int32_t param) {
        E& entry = FindOrCreate(id);
        if (entry.GetResource() == nullptr)
            if (std::unique_ptr<Resource> made = CreateResource(entry, id, param)) entry.SetResource(std::move(made));
        entry.AddReference();
        return entry.GetResource();
    }
    // One reference back; the last deletes the resource (the entry and its properties stay), unless the cache is
    // held. True when no reference is left (also for an unknown id).
    virtual bool Release(std::int32_t id) {
        auto found = entries_.find(id);
        if (found == entries_.end()) return true;
        E& entry = *found->second;
        entry.DropReference();
        if (entry.GetReferences() == 0 && entry.GetResource() != nullptr && holds_ == 0) OnResourceDeleted(id, entry);
        return entry.GetReferences() == 0;
    }
    // While held (the holds count), a resource whose last reference goes stays loaded, so that users who let go
    // of their resources and take them again at once (a view built anew) find them without reading them again.
    // The last EndHold deletes what nobody took back.
    void Hold() { ++holds_; }
    void EndHold() {
        if (holds_ == 0 || --holds_ > 0) return;
        for (auto& [id, entry] : entries_)
            if (entry->GetReferences() == 0 && entry->GetResource() != nullptr) OnResourceDeleted(id, *entry);
    }
    virtual bool ReadMap(GP::Stream& stream) {
        const std::uint32_t version = stream.ReadUInt32();
        if (!stream.IsGood()) return false;
        if (version <= 2) return true;
        const std::uint32_t count = stream.ReadUInt32();
        for (std::uint32_t i = 0; i < count && stream.IsGood(); ++i) {
            const auto id = static_cast<std::int32_t>(stream.ReadUInt32());
            if (!stream.IsGood()) return false;
            if (!FindOrCreate(id).ReadProperties(stream)) return false;
        }
        return stream.IsGood();
    }
    virtual bool WriteMap(GP::Stream& stream) {
        stream.WriteUInt32(kMapVersion);
        stream.WriteUInt32(static_cast<std::uint32_t>(entries_.size()));
        for (auto& [id, entry] : entries_) {
            stream.WriteUInt32(static_cast<std::uint32_t>(id));
            if (!entry->WriteProperties(stream)) return false;
        }
        return stream.IsGood();
    }
    [[nodiscard]] virtual std::unique_ptr<E> CreateEntry() { return std::make_unique<E>(); }
    [[nodiscard]] virtual std::unique_ptr<Resource> CreateResource(E& entry, std::int32_t id, std::int32_t param) = 0;
    [[nodiscard]] virtual const char* GetResourceType() const = 0;

    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    [[nodiscard]] E* FindEntry(std::int32_t id) const {
        auto found = entries_.find(id);
        return found == entries_.end() ? nullptr : found->second.get();
    }
    [[nodiscard]] std::int32_t GetReferences(std::int32_t id) const {
        const E* entry = FindEntry(id);
        return entry != nullptr ? entry->GetReferences() : 0;
    }
    [[nodiscard]] std::size_t GetEntryCount() const { return entries_.size(); }
    // Entries whose resource is loaded now.
    [[nodiscard]] std::size_t CountLoaded() const {
        std::size_t n = 0;
        for (const auto& [id, entry] : entries_)
            if (entry->GetResource() != nullptr) ++n;
        return n;
    }
    [[nodiscard]] ResourceOpener* GetOpener() const { return opener_; }

protected:
    static constexpr std::uint32_t kMapVersion = 3;

    // Called when the last reference went: deletes the resource. Caches whose resources hold others release them
    // here.
    virtual void OnResourceDeleted(std::int32_t id, E& entry) {
        (void)id;
        entry.DropResource();
    }
    [[nodiscard]] std::unique_ptr<GP::Stream> Open(std::int32_t id, std::string_view type) const {
        return opener_ != nullptr ? opener_->OpenResource(id, type) : nullptr;
    }
    E& FindOrCreate(std::int32_t id) {
        auto found = entries_.find(id);
        if (found != entries_.end()) return *found->second;
        return *entries_.emplace(id, CreateEntry()).first->second;
    }

private:
    ResourceOpener* opener_;
    bool loaded_ = false;
    std::int32_t holds_ = 0;
    std::map<std::int32_t, std::unique_ptr<E>> entries_;
};

// The handle by which items, fonts and controls hold a resource: its id and, while resolved, the resource the
// cache gave. Stored in records as u32 reference version (written 1, not checked) and u32 id (0: none).
template <class Manager>
struct ResourceRef {
    using Resource = typename Manager::Resource;
    static constexpr std::uint32_t kVersion = 1;

    std::int32_t id = 0;
    Resource* resource = nullptr;

    // Resolves a nonzero id not yet resolved. False only when that is needed and no manager is given. A resource
    // the cache cannot make gives its reference back at once, so that a null costs nobody a release.
    bool Acquire(Manager* manager, std::int32_t param = 0) {
        if (id == 0 || resource != nullptr) return true;
        if (manager == nullptr) return false;
        resource = manager->Acquire(id, param);
        if (resource == nullptr) (void)manager->Release(id);
        return true;
    }
    void Release(Manager* manager) {
        if (manager == nullptr || resource == nullptr) return;
        (void)manager->Release(id);
        resource = nullptr;
    }
    // A new id releases the old resource first. True when the new id was resolved here.
    bool SetResourceId(std::int32_t newId, Manager* manager, std::int32_t param = 0) {
        if (newId != id) {
            Release(manager);
            id = newId;
        }
        if (resource != nullptr || manager == nullptr) return false;
        (void)Acquire(manager, param);
        return true;
    }
    template <class Io>
    void Describe(Io& io) {
        std::uint32_t version = kVersion;
        io.UInt32(version);
        auto stored = static_cast<std::uint32_t>(id);
        io.UInt32(stored);
        if constexpr (Io::kReading) id = static_cast<std::int32_t>(stored);
    }
};

} // namespace MV::MGL::DETAIL
