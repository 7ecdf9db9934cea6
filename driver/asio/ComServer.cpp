#include "driver/asio/ComServer.h"

#include "driver/asio/AsioUsb.h"
#include "driver/asio/BuildConfig.h"

#include <new>

namespace MV::ASIO::COM {

namespace {

std::atomic<std::int32_t> gObjects{0};
// Changed by the host's LockServer calls on its own thread, as the threading model promises.
std::int32_t gServerLocks = 0;

const FactoryEntry kFactoryTable[] = {{kFactoryName, &kBuild.classId, &CreateAsioUsb}};

} // namespace

CUnknown::CUnknown(IUnknown* outer)
    : outer_(outer) {
    gObjects.fetch_add(1);
}

CUnknown::~CUnknown() {
    gObjects.fetch_sub(1);
}

Result CUnknown::NonDelegatingQueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) {
        *object = static_cast<INonDelegatingUnknown*>(this);
        NonDelegatingAddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t CUnknown::NonDelegatingAddRef() {
    const std::int32_t count = references_.fetch_add(1) + 1;
    return static_cast<std::uint32_t>(count < 1 ? 1 : count);
}

std::uint32_t CUnknown::NonDelegatingRelease() {
    const std::int32_t count = references_.fetch_sub(1) - 1;
    if (count == 0) {
        // A destructor that takes a reference for a moment must not see 0 again and delete twice.
        references_.store(1);
        delete this;
        return 0;
    }
    return static_cast<std::uint32_t>(count < 1 ? 1 : count);
}

Result CClassFactory::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

std::uint32_t CClassFactory::AddRef() {
    return ++references_;
}

std::uint32_t CClassFactory::Release() {
    if (--references_ == 0) {
        delete this;
        return 0;
    }
    return references_;
}

Result CClassFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr && iid != IID_IUnknown) return E_NOINTERFACE;
    Result result = S_OK;
    INonDelegatingUnknown* created = entry_.create(outer, &result);
    if (created == nullptr) return E_OUTOFMEMORY;
    if (Failed(result)) {
        delete created;
        return result;
    }
    created->NonDelegatingAddRef();
    result = created->NonDelegatingQueryInterface(iid, object);
    created->NonDelegatingRelease(); // a failed query leaves no reference: the object goes
    return result;
}

Result CClassFactory::LockServer(std::int32_t lock) {
    gServerLocks += lock != 0 ? 1 : -1;
    return S_OK;
}

Result GetClassObject(const Guid* classId, const Guid* iid, void** object) {
    if (iid == nullptr || (*iid != IID_IUnknown && *iid != IID_IClassFactory)) return E_NOINTERFACE;
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    for (const FactoryEntry& entry : kFactoryTable) {
        if (classId == nullptr || *classId != *entry.classId) continue;
        auto* factory = new (std::nothrow) CClassFactory(entry);
        if (factory == nullptr) return E_OUTOFMEMORY;
        factory->AddRef();
        *object = static_cast<IClassFactory*>(factory);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

Result CanUnloadNow() {
    return gServerLocks > 0 || gObjects.load() != 0 ? S_FALSE : S_OK;
}

} // namespace MV::ASIO::COM
