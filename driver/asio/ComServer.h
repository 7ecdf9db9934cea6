#pragma once
// The driver library as a component server: the non-delegating base of the driver object, the class factory, the
// factory table and the counts that say whether the library may be unloaded.

#include "driver/asio/Com.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace MV::ASIO::COM {

// The object's own reference counting, apart from the interfaces it hands out, so that it may be aggregated.
class INonDelegatingUnknown {
public:
    virtual Result NonDelegatingQueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t NonDelegatingAddRef() = 0;
    virtual std::uint32_t NonDelegatingRelease() = 0;
    virtual ~INonDelegatingUnknown() = default;
};

// The base of every object the factory makes: counts itself among the live objects for its whole life.
class CUnknown : public INonDelegatingUnknown {
public:
    explicit CUnknown(IUnknown* outer);
    ~CUnknown() override;
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    Result NonDelegatingQueryInterface(const Guid& iid, void** object) override;
    std::uint32_t NonDelegatingAddRef() override;
    std::uint32_t NonDelegatingRelease() override;

protected:
    // The aggregating object, or null: the interfaces' own counting then goes to this object's.
    IUnknown* outer_;

private:
    std::atomic<std::int32_t> references_{0};
};

// Creates an object of the table's class; null when it cannot be made.
using CreateFunction = INonDelegatingUnknown* (*)(IUnknown* outer, Result* result);

struct FactoryEntry {
    std::u16string_view name;
    const Guid* classId;
    CreateFunction create;
};

class CClassFactory final : public IClassFactory {
public:
    explicit CClassFactory(const FactoryEntry& entry)
        : entry_(entry) {}
    virtual ~CClassFactory() = default;

    Result QueryInterface(const Guid& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    Result CreateInstance(IUnknown* outer, const Guid& iid, void** object) override;
    Result LockServer(std::int32_t lock) override;

private:
    const FactoryEntry& entry_;
    std::uint32_t references_ = 0;
};

// The entry points' work.
Result GetClassObject(const Guid* classId, const Guid* iid, void** object);
Result CanUnloadNow();

} // namespace MV::ASIO::COM
