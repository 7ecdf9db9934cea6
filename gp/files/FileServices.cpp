/*
 * Keeps the file-type services and the translator in two globals without a lock, so both must be
 * installed before other threads parse paths or translate texts.
 */
#include "gp/files/FileServices.h"

namespace MV::GP {

namespace {
FileTypeServices gFileTypeServices;
TranslateFunction gLibTranslator = nullptr;
} // namespace

void InstallFileTypeServices(const FileTypeServices& services) {
    gFileTypeServices = services;
}

const FileTypeServices& GetFileTypeServices() {
    return gFileTypeServices;
}

void InstallLibTranslator(TranslateFunction translate) {
    gLibTranslator = translate;
}

std::u16string TranslateLibText(std::u16string_view english) {
    return gLibTranslator ? gLibTranslator(english) : std::u16string(english);
}

} // namespace MV::GP
