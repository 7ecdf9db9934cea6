#pragma once
// The five functions the installer finds in the action's module by name, and the installer's side of them. Texts are
// zero-terminated UTF-8.
//
// DesignTimeEdit, DesignTimeText and RunTimeExecute are called twice: first with a null buffer, when the function
// does its work, keeps its result text and returns the text's length in bytes (without the terminating zero); then
// with a buffer of at least that length plus one byte, into which the kept text and its zero are copied (the other
// text arguments are not read) and 0 is returned. After a failed first call the kept text is empty.

#include <cstdint>

namespace MV::INSTALLER {

// The installer's progress function: percent of the archive read and the status text; zero stops the current file.
using ProgressFunctionPointer = std::int32_t (*)(std::int32_t percent, const char* status);

// RunTimeExecute's out flag: cleared on every call, then set when the run failed: a list that did not read, a
// setting that names no archive or destination, or an archive not extracted whole (a message said why, except for
// files the progress function stopped).
inline constexpr std::int32_t kRunFailed = 1;

using AboutPlugInFunction = std::int32_t (*)(std::uintptr_t owner);
// 1 success, 0 failure.
using CompileTimeBuildFunction = std::int32_t (*)(std::uintptr_t owner, const char* state, const char* buildFolder,
                                                  std::int32_t buildFlag, std::uint8_t* outFlag);
// -1 when the dialog could not be shown; 0 when the state did not read.
using DesignTimeEditFunction = std::int32_t (*)(std::uintptr_t owner, const char* state, char* buffer);
// 0 when the state did not read.
using DesignTimeTextFunction = std::int32_t (*)(const char* state, char* buffer);
// The variables come back re-written (sorted, quoted where needed), whatever the run did.
using RunTimeExecuteFunction = std::int32_t (*)(std::uint32_t passedThrough, const char* variables, const char* state,
                                                ProgressFunctionPointer progress, std::int32_t* outFlag, char* buffer);

} // namespace MV::INSTALLER
