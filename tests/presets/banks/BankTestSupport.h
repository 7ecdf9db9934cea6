#pragma once
// A preset manager for the bank tests: an undo buffer, a bank list, a folder, and a scripted answer to questions.

#include "gp/storage/Stream.h"
#include "presets/banks/Bank.h"

#include <memory>
#include <string>
#include <vector>

namespace BankTest {

using MV::PM::MGR::Bank;
using MV::PM::MGR::Preset;

struct Owner : MV::PM::MGR::PresetCollectionOwner {
    MV::PM::UndoBuffer buffer;
    MV::GP::FilePath folder;
    bool answer = false;
    std::vector<std::string> questions;
    std::vector<std::unique_ptr<Bank>> banks; // destroyed before the buffer their destructors reset
    Bank* selectedBank = nullptr;

    ~Owner() { banks.clear(); }
    MV::PM::UndoBuffer* GetUndoBuffer() override { return &buffer; }
    std::unique_ptr<Preset> CreatePreset() override { return std::make_unique<Preset>(); }
    MV::GP::FilePath GetPresetManagerFolder() const override { return folder; }
    bool Ask(const char* name, const std::u16string&, const std::u16string&) override {
        questions.emplace_back(name);
        return answer;
    }
    Bank* NewBank() override {
        banks.push_back(std::make_unique<Bank>());
        banks.back()->SetOwner(this);
        return banks.back().get();
    }
    bool HoldsBank(const Bank* bank) const override {
        for (const auto& held : banks)
            if (held.get() == bank) return true;
        return false;
    }
    void NameOverflowBank(Bank& overflow, const Bank& bank) override { (void)overflow.SetName(bank.GetName() + u" 2"); }
    void SelectBank(Bank& bank, bool) override { selectedBank = &bank; }
};

// A preset with its own name, state bytes and comment, so that a mix-up of slots shows.
inline std::unique_ptr<Preset> MakePreset(const std::u16string& name) {
    auto preset = std::make_unique<Preset>();
    preset->SetName(name);
    preset->SetState(std::string("state of ") + std::string(name.begin(), name.end()));
    preset->SetComment(u"comment " + name);
    return preset;
}

inline std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The bytes a writer put into a memory stream.
template <class Write>
std::string Bytes(Write&& write) {
    MV::GP::MemoryStream stream;
    if (!stream.GetMemoryStorage().OpenGrowable(MV::GP::StorageMode::ReadWrite, 256, 256)) return {};
    write(stream);
    const auto length = static_cast<std::size_t>(stream.GetMemoryStorage().Tell());
    return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()), length);
}

inline std::string ContentBytes(const Preset& preset) {
    return Bytes([&](MV::GP::Stream& s) { (void)preset.WriteContent(s); });
}

// The presets' names, "-" for an empty slot.
inline std::string Names(const MV::PM::MGR::PresetCollection& collection) {
    std::string names;
    for (int i = 0; i < collection.GetSlotCount(); ++i) {
        const Preset* preset = collection.GetSlot(i);
        if (!names.empty()) names += ' ';
        names += preset ? std::string(preset->GetName().begin(), preset->GetName().end()) : "-";
    }
    return names;
}

} // namespace BankTest
