#pragma once
// The identifier of a component instance: stored state, host automation and controller assignments find the
// instance again by it. A new one is random (version 4), so two instances never share one. It sits in the
// foundation so that every layer may carry one; its namespace is that of the databases which look instances up by it.

#include <array>
#include <cstdint>

namespace MV::GP {
class Stream;
}

namespace MV::TAV::DB {

class Uuid {
public:
    static constexpr std::size_t kByteCount = 16;

    // A fresh identifier.
    Uuid();
    // All parts zero.
    static Uuid Nil();
    virtual ~Uuid() = default;
    Uuid(const Uuid&) = default;
    Uuid& operator=(const Uuid&) = default;

    // The stored byte form: Data1 in 4 bytes, Data2 and Data3 in 2 bytes each, little-endian, then Data4.
    [[nodiscard]] std::array<unsigned char, kByteCount> ToBytes() const;
    static Uuid FromBytes(const unsigned char* bytes);

    bool operator==(const Uuid& other) const;
    // Data1, Data2, Data3, then the Data4 bytes, each unsigned; the first difference decides.
    static bool Less(const Uuid& a, const Uuid& b);
    bool operator<(const Uuid& other) const { return Less(*this, other); }

    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

private:
    struct NilTag {};
    explicit Uuid(NilTag) {}
};

// Its own chunk block (version 1) of eleven items: Data1, Data2, Data3, then the eight bytes of Data4.
void WriteUuid(GP::Stream& stream, const Uuid& uuid);
// Takes each item that is there; missing items leave their parts unchanged.
void ReadUuid(GP::Stream& stream, Uuid& uuid);

} // namespace MV::TAV::DB
