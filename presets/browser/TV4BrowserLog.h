#pragma once
// What one maintenance run of the library did, for the caller to tell the user: a small tree of entries in memory,
// each a kind and a text. The caller keeps the log on its stack, hands it to the manager's synchronisation and
// counts the entries of one kind afterwards. Nothing of it is written anywhere.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace MV::PM::MGR {

class TV4BrowserLogAction;

// Kinds in use.
enum class BrowserLogKind : std::int32_t {
    Group = 0,         // one maintenance run, empty text
    PresetRemoved = 1, // "Remove Preset: " + name
    PresetAdded = 2,   // "Add Preset: " + name
};

class TV4BrowserLog {
public:
    TV4BrowserLog() = default;
    TV4BrowserLog(const TV4BrowserLog&) = delete;
    TV4BrowserLog& operator=(const TV4BrowserLog&) = delete;
    virtual ~TV4BrowserLog();

    // A new entry of kind 0 with an empty text, appended; the log keeps it.
    TV4BrowserLogAction* NewAction();
    // The entries of the kind below this log: a matching entry counts 1 and its own children are not visited, any
    // other entry counts its children by the same rule. The log itself is not counted.
    [[nodiscard]] int Count(std::int32_t kind) const;
    [[nodiscard]] int Count(BrowserLogKind kind) const { return Count(static_cast<std::int32_t>(kind)); }
    [[nodiscard]] const std::deque<std::unique_ptr<TV4BrowserLogAction>>& Children() const { return children_; }

private:
    std::deque<std::unique_ptr<TV4BrowserLogAction>> children_;
};

class TV4BrowserLogAction final : public TV4BrowserLog {
public:
    void Set(std::int32_t kind, std::u16string text) {
        kind_ = kind;
        text_ = std::move(text);
    }
    void Set(BrowserLogKind kind, std::u16string text) { Set(static_cast<std::int32_t>(kind), std::move(text)); }
    [[nodiscard]] std::int32_t GetKind() const { return kind_; }
    [[nodiscard]] const std::u16string& GetText() const { return text_; }

private:
    std::int32_t kind_ = 0;
    std::u16string text_;
};

} // namespace MV::PM::MGR
