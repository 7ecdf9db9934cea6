# The component types' libraries and the catalogue of the fuzz build come from a gcc build of the same checkout (the
# release preset's by default): their parameter tables use floating-point template arguments, which clang 14 cannot
# compile. They are linked as they are, without coverage or sanitizers; everything that reads outside bytes beneath
# them (the framework's state and preset readers, the rack, the engine, the sound documents, the media) is built
# here with both. Build them first:
#     cmake --build --preset release --target host_catalogue
set(TOLVAR_FUZZ_GCC_BUILD "${PROJECT_SOURCE_DIR}/build/release" CACHE PATH
    "The gcc build folder whose component libraries the fuzzers link")

function(tolvar_gcc_library name folder)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${TOLVAR_FUZZ_GCC_BUILD}/${folder}/lib${name}.a
                                           INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

tolvar_gcc_library(components_effects components/effects gui_controls rack dsp gp)
tolvar_gcc_library(components_amps components/amps rack dsp gp)
tolvar_gcc_library(components_modulators components/modulators components_effects gui_controls hardware rack media dsp
                   gp)
tolvar_gcc_library(components_recorders components/recorders components_effects rack media dsp gp)
tolvar_gcc_library(host_catalogue host engine components_amps components_effects components_modulators
                   components_recorders presets media)
# The options' include folder of generated sources, which imported targets must find even where nothing is made.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)
