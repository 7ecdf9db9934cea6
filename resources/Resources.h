#pragma once
// The module's resources, made at build time from the form descriptions and the theme table in this folder:
// pictures, typefaces with their licences, fonts, the picture and font maps, and forms, by type and id.

#include "gp/storage/ResourceStorage.h"

#include <cstdint>

namespace MV::RESOURCES {

[[nodiscard]] const GP::ResourceTable& ModuleResources();

// The maps every form's pictures and fonts are found in.
constexpr std::int32_t kPictureMap = 1;
constexpr std::int32_t kFontMap = 1;
// The form that shows every control of the skin in every state.
constexpr std::int32_t kGalleryForm = 9000;

} // namespace MV::RESOURCES
