/*
 * Carries out the installer's requests on a parsed state list: it summarises or edits the
 * settings, copies its own module into a build folder, or checks the settings and extracts the
 * archive. Methods that use the settings fill in the defaults first, which changes the caller's
 * list. At run time the variables are expanded next, and the resulting paths are checked before
 * extraction starts. Failures found here are shown in a box and returned as false. The constructor
 * and destructor bracket all this with the start and end of the foundation library.
 */
#include "installer/InstallAction.h"

#include "installer/ArchiveExtractor.h"
#include "installer/Messages.h"
#include "installer/Settings.h"
#include "installer/SetupDialog.h"

#include "gp/files/FileOperations.h"
#include "gp/files/FilePath.h"
#include "gp/system/LibraryStartup.h"
#include "gp/system/MessageBox.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace MV::INSTALLER {

namespace {

// Looks at the last byte of the text and not at the disk; an empty text is no folder.
bool IsFolderText(std::string_view text) {
    return !text.empty() && text.back() == '/';
}

// stat follows symbolic links, so a link to a regular file counts. A path that cannot be examined
// gives false, just like a missing one.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// The function passes its own address to dladdr, so the answer is the module this code was linked
// into, not the program that loaded it.
std::string OwnModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnModulePath), &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

MVInstallAction::MVInstallAction() {
    // The result is kept so that the destructor ends the library only if this call reported
    // success.
    started_ = GP::InitGPLibrary(GP::MakeApplicationCode("MVIW"), kApplicationCaption, GP::kGPLibraryVersion,
                                 GP::kBuildSeries | GP::GetDeliverableBuildNumber());
    // The caption is the action's also when the library was already up in this process.
    GP::SetMessageBoxCaption(kApplicationCaption);
}

MVInstallAction::~MVInstallAction() {
    if (started_) GP::ExitGPLibrary();
}

// The caption is shared with the other message boxes, so the old one is put back once the box has
// closed.
std::int32_t MVInstallAction::About(OwnerWindow /*owner*/) {
    const std::u16string caption = GP::GetMessageBoxCaption();
    GP::SetMessageBoxCaption(u"About MVInstallAction");
    const GP::MessageResult answer =
        GP::ShowMessageBox(u"MVInstallAction Plug-In for InstallAware", GP::MessageButtons::Ok);
    GP::SetMessageBoxCaption(caption);
    return static_cast<std::int32_t>(answer);
}

void MVInstallAction::DesignTimeText(StateList& state, std::string& text) {
    ApplyDefaults(state);
    text = state[kSourceSetting] + " -> " + state[kDestinationSetting];
}

bool MVInstallAction::CompileTimeBuild(OwnerWindow /*owner*/, const StateList& /*state*/,
                                       const std::string& buildFolder, std::uint8_t buildFlag, std::uint8_t* outFlag) {
    if (outFlag != nullptr) *outFlag = 0;
    // Without the build flag there is nothing to copy, and that counts as success, even with an
    // empty build folder.
    if (buildFlag == 0) return true;
    if (buildFolder.empty()) {
        ShowFatal("Build location unknown!");
        return false;
    }
    const GP::FilePath source(GP::Utf8ToWString(OwnModulePath()));
    // The build location names a folder, with or without its final separator.
    GP::FilePath target;
    // Both /out and /out/ become /out/ here.
    target.SetDirectory(GP::Utf8ToWString(IsFolderText(buildFolder) ? buildFolder : buildFolder + "/"), true);
    target.SetFileName(source.GetFileName(true), true);
    // Copied beside the target and renamed over it, so that a failed copy leaves an older copy whole.
    GP::FilePath partial(target);
    // For a module named a.so the partial file is .a.so.part. Being in the target's own folder
    // keeps the rename within one file system, where it replaces the old file in one step.
    partial.SetFileName(u"." + source.GetFileName(true) + u".part", true);
    const bool copied = source.GetKind() == GP::PathKind::File && GP::CopyFilePath(source, partial, false) &&
                        std::rename(partial.GetSystemPath().c_str(), target.GetSystemPath().c_str()) == 0;
    if (!copied) {
        (void)GP::DeleteFilePath(partial);
        ShowFatal("Can't copy plugin to build location!");
        return false;
    }
    return true;
}

bool MVInstallAction::DesignTimeEdit(OwnerWindow owner, StateList& state) {
    // Works on the caller's list and not on the dialog's copy, so the defaults stay even when the
    // user cancels.
    ApplyDefaults(state);
    return RunSetupDialog(owner, state);
}

bool MVInstallAction::RunTimeExecute(std::uint32_t /*passedThrough*/, const StateList& variables, StateList& state,
                                     ProgressFunctionPointer progress) {
    ApplyDefaults(state);
    ExtractionSettings settings;
    // A variable missing from the list leaves its key in the text: an unset MVPAXSOURCE gives
    // "$MVPAXSOURCE$", which is not empty and is normally stopped by the file check below.
    settings.archive = ExpandVariables(state[kSourceSetting], variables);
    if (settings.archive.empty()) {
        ShowFatal("$MV_IA_VAR_EPAX_SOURCE$ not set!");
        return false;
    }
    if (IsFolderText(settings.archive)) {
        ShowFatal(settings.archive + " is not a file!");
        return false;
    }
    if (!IsRegularFile(settings.archive)) {
        ShowFatal(settings.archive + " doesn't exists!");
        return false;
    }
    settings.destination = ExpandVariables(state[kDestinationSetting], variables);
    if (settings.destination.empty()) {
        ShowFatal("$MV_IA_VAR_EPAX_DESTINATION$ not set!");
        return false;
    }
    // The final separator is required, not added: /data is refused even if that folder exists,
    // while /data/ goes on to the disk check.
    if (!IsFolderText(settings.destination)) {
        ShowFatal(settings.destination + " is not a directory!");
        return false;
    }
    if (!IsFolder(settings.destination)) {
        ShowFatal(settings.destination + " doesn't exists!");
        return false;
    }
    settings.crop = ParseFolderCrop(state[kFolderCropSetting]);
    // The %FILE% key survives this step unless a variable's name or value interferes, since
    // variable keys are enclosed in dollar signs.
    settings.status = ExpandVariables(state[kStatusSetting], variables);
    // Without a progress function the answer is always to continue. The status pointer handed to
    // the installer is valid only during the call.
    return ExtractArchive(settings, [progress](std::int32_t percent, const std::string& status) {
        return progress == nullptr || progress(percent, status.c_str()) != 0;
    });
}

} // namespace MV::INSTALLER
