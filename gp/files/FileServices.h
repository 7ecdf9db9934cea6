#pragma once
// What paths need from the file-type registry and the localisation. Those are built on top of this layer and
// install their functions here at start-up, before any path is parsed; until then paths carry no file types and
// texts stay untranslated.

#include <string>
#include <string_view>

namespace MV::GP {

class FileType;

struct FileTypeServices {
    const FileType* directories = nullptr; // the built-in type of every directory path
    const FileType* volumes = nullptr;     // the built-in type of every volume path
    const FileType* allFiles = nullptr;    // the catch-all type
    // The registered type of an extension given without its dot; null when none.
    const FileType* (*findByExtension)(std::u16string_view extension) = nullptr;
    // The main extension of a type, without its dot; empty when it has none.
    std::u16string (*firstExtension)(const FileType* type) = nullptr;
};

// Called once at start-up from the thread that starts the library.
void InstallFileTypeServices(const FileTypeServices& services);
[[nodiscard]] const FileTypeServices& GetFileTypeServices();

// The library's translation of an English text; returns the text itself when there is none.
using TranslateFunction = std::u16string (*)(std::u16string_view english);
void InstallLibTranslator(TranslateFunction translate);
[[nodiscard]] std::u16string TranslateLibText(std::u16string_view english);

} // namespace MV::GP
