#pragma once
// Module resources: a table of byte blocks by type and number (or name), compiled into the module, and the
// read-only storage over one of them.

#include "gp/storage/MemoryStorage.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace MV::GP {

struct ResourceEntry {
    std::string_view type;
    int id = 0;
    std::string_view name; // empty for resources found only by number
    std::span<const unsigned char> bytes;
};

// The resources of one module. The entries are constant data that outlive every storage over them.
class ResourceTable {
public:
    constexpr explicit ResourceTable(std::span<const ResourceEntry> entries)
        : entries_(entries) {}

    [[nodiscard]] const ResourceEntry* FindById(int id, std::string_view type) const;
    [[nodiscard]] const ResourceEntry* FindByName(std::string_view name, std::string_view type) const;

private:
    std::span<const ResourceEntry> entries_;
};

// Resources are read-only: writes are refused.
class ResourceStorage final : public IStorage {
public:
    ResourceStorage() = default;
    ResourceStorage(const ResourceStorage&) = delete;
    ResourceStorage& operator=(const ResourceStorage&) = delete;
    ~ResourceStorage() override { Close(); }

    [[nodiscard]] bool OpenById(const ResourceTable& module, int id, std::string_view type);
    [[nodiscard]] bool OpenByName(const ResourceTable& module, std::string_view name, std::string_view type);
    void Close();

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Tell() override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

private:
    [[nodiscard]] bool OpenEntry(const ResourceEntry* entry);

    MemoryStorage inner_;
};

} // namespace MV::GP
