#pragma once
// The end of the road for an error the module cannot recover from: a box with the reporting source position, then
// the process ends with exit code 1 without unwinding. Only texts fixed at compile time reach the box, so nothing
// read from a file, a setting or a peer can be shown there or steer it.

#include <cstddef>

namespace MV::GP {

// A text that is known at compile time: constructible from string literals only.
class FatalText {
public:
    consteval FatalText(const char* text)
        : text_(text) {}
    [[nodiscard]] constexpr const char* c_str() const { return text_; }

private:
    const char* text_;
};

// The name of the reporting source file without folders and extension, taken at compile time.
class FatalSource {
public:
    consteval FatalSource(const char* path)
        : name_(path)
        , length_(0) {
        for (const char* p = path; *p != '\0'; ++p)
            if (*p == '/' || *p == '\\') name_ = p + 1;
        while (name_[length_] != '\0' && name_[length_] != '.')
            ++length_;
    }
    [[nodiscard]] constexpr const char* data() const { return name_; }
    [[nodiscard]] constexpr std::size_t size() const { return length_; }

private:
    const char* name_;
    std::size_t length_;
};

// Shows "Error <source>:<line>" (followed by a blank line and the message when one is given) through the message
// box (standard error without a presenter), closes the runtime's files and ends the process with exit code 1. At most
// two calls proceed at once (each shows its box); a third ends the process at once.
[[noreturn]] void FatalError(FatalSource source, int line, const FatalText* message);
[[noreturn]] inline void FatalError(FatalSource source, int line) {
    FatalError(source, line, nullptr);
}
[[noreturn]] inline void FatalError(FatalSource source, int line, FatalText message) {
    FatalError(source, line, &message);
}

// The text of the box, at most kMaxFatalTextBytes - 1 bytes.
constexpr std::size_t kMaxFatalTextBytes = 1024;

} // namespace MV::GP

#define GP_FATAL_ERROR(...) ::MV::GP::FatalError(__FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
