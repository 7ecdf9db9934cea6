/*
 * Finds a block of bytes in a module's table and serves it through an inner read-only memory
 * storage. Both open calls look up an entry and pass it to OpenEntry, which accepts a null result
 * as "not found". The inner storage holds the position, and its state is copied out after a read
 * or seek.
 */
#include "gp/storage/ResourceStorage.h"

namespace MV::GP {

const ResourceEntry* ResourceTable::FindById(int id, std::string_view type) const {
    // The search is linear and the first match wins when entries share a number and type.
    for (const ResourceEntry& entry : entries_)
        if (entry.id == id && entry.type == type) return &entry;
    return nullptr;
}

const ResourceEntry* ResourceTable::FindByName(std::string_view name, std::string_view type) const {
    for (const ResourceEntry& entry : entries_)
        if (!entry.name.empty() && entry.name == name && entry.type == type) return &entry;
    return nullptr;
}

bool ResourceStorage::OpenEntry(const ResourceEntry* entry) {
    Close();
    // Closing came first, so a failed lookup leaves the storage closed instead of on its previous
    // resource.
    if (!entry || !entry->bytes.data()) return false;
    inner_.OpenReadOnly(entry->bytes.data(), entry->bytes.size());
    mode_ = StorageMode::Read;
    state_ = inner_.GetState();
    return true;
}

bool ResourceStorage::OpenById(const ResourceTable& module, int id, std::string_view type) {
    return OpenEntry(module.FindById(id, type));
}

bool ResourceStorage::OpenByName(const ResourceTable& module, std::string_view name, std::string_view type) {
    return OpenEntry(module.FindByName(name, type));
}

void ResourceStorage::Close() {
    inner_.Close();
    mode_ = StorageMode::None;
    state_ = StorageState::Closed;
}

std::size_t ResourceStorage::Read(void* buffer, std::size_t count) {
    if (!IsUsable()) return 0;
    const std::size_t done = inner_.Read(buffer, count);
    // IsUsable looks at this object's own state, so without the copy an end or error inside would
    // go unnoticed.
    state_ = inner_.GetState();
    return done;
}

std::size_t ResourceStorage::Write(const void*, std::size_t) {
    return 0;
}

std::int64_t ResourceStorage::Tell() {
    return IsOpen() ? inner_.Tell() : -1;
}

std::int64_t ResourceStorage::Seek(std::int64_t offset, SeekOrigin origin) {
    if (!IsOpen() || (origin == SeekOrigin::Current && !IsUsable())) return -1;
    const std::int64_t target = inner_.Seek(offset, origin);
    state_ = inner_.GetState();
    return target;
}

} // namespace MV::GP
