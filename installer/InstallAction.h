#pragma once
// The installer action: the object behind the five entry points. The installer calls it at design time (about box,
// summary, settings dialog), at build time (the action copies itself beside the built setup) and at run time (the
// archive is extracted into the destination). The entry points keep each two-call export's result text here between
// its two calls.

#include "installer/EntryPoints.h"
#include "installer/StateList.h"

#include <cstdint>
#include <string>

namespace MV::INSTALLER {

// A window of the installer's that the action's windows belong to; 0 for none.
using OwnerWindow = std::uintptr_t;

class IAPlugin {
public:
    IAPlugin() = default;
    IAPlugin(const IAPlugin&) = delete;
    IAPlugin& operator=(const IAPlugin&) = delete;
    virtual ~IAPlugin() = default;

    // Writes 0 into the out flag; with the build flag set, copies the action's module into the build folder.
    virtual bool CompileTimeBuild(OwnerWindow owner, const StateList& state, const std::string& buildFolder,
                                  std::uint8_t buildFlag, std::uint8_t* outFlag) = 0;
    // Runs the settings dialog over the state list. False when the dialog could not be shown.
    virtual bool DesignTimeEdit(OwnerWindow owner, StateList& state) = 0;
    // The one-line summary of the settings.
    virtual void DesignTimeText(StateList& state, std::string& text) = 0;
    virtual std::int32_t About(OwnerWindow owner) = 0;
    // Extracts the archive the settings name. True when every entry was extracted.
    virtual bool RunTimeExecute(std::uint32_t passedThrough, const StateList& variables, StateList& state,
                                ProgressFunctionPointer progress) = 0;

    std::string keptState;
    std::string keptText;
    std::string keptVariables;
};

class MVInstallAction final : public IAPlugin {
public:
    // Starts the foundation library (its result is not needed: the action works without it, boxes go to standard
    // error); the destructor ends it.
    MVInstallAction();
    ~MVInstallAction() override;

    bool CompileTimeBuild(OwnerWindow owner, const StateList& state, const std::string& buildFolder,
                          std::uint8_t buildFlag, std::uint8_t* outFlag) override;
    bool DesignTimeEdit(OwnerWindow owner, StateList& state) override;
    void DesignTimeText(StateList& state, std::string& text) override;
    std::int32_t About(OwnerWindow owner) override;
    bool RunTimeExecute(std::uint32_t passedThrough, const StateList& variables, StateList& state,
                        ProgressFunctionPointer progress) override;

private:
    bool started_ = false;
};

// The path of the loaded module (shared library or program) that holds this code, UTF-8; empty when unknown.
[[nodiscard]] std::string OwnModulePath();

} // namespace MV::INSTALLER
