#pragma once
// Storages that can only be read forward and rewound, and the zlib stream over another storage, which compresses
// what is written into it and decompresses what is read from it. A zlib storage is used for one direction only.

#include "gp/storage/IStorage.h"

#include <memory>

namespace MV::GP {

// Supplies Seek by rewinding and reading forward; seeking from the end is refused.
class EmulatedSeekingStorage : public IStorage {
public:
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    virtual void Rewind() = 0;
};

class ZLibStorage final : public EmulatedSeekingStorage {
public:
    ZLibStorage();
    ZLibStorage(const ZLibStorage&) = delete;
    ZLibStorage& operator=(const ZLibStorage&) = delete;
    ~ZLibStorage() override;

    // The inner storage is not owned and must outlive this storage; its position now is the stream's start.
    [[nodiscard]] bool Open(IStorage* inner);
    // Completes a stream being written and ends both zlib states; false when the completion failed.
    [[nodiscard]] bool Close();

    std::size_t Read(void* buffer, std::size_t count) override;
    // A null buffer with count 0 completes the compressed stream; afterwards the stream takes no more data.
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Tell() override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void Rewind() override;

private:
    struct Inflater;
    struct Deflater;

    std::unique_ptr<Inflater> inflater_;
    std::unique_ptr<Deflater> deflater_;
    IStorage* inner_ = nullptr;
    std::int64_t position_ = 0;
    std::int64_t innerStart_ = 0;
    bool outputPending_ = false;
};

} // namespace MV::GP
