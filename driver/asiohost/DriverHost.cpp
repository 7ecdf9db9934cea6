/*
 * Loads a driver library, makes its object and streams through it. LoadedDriver holds the library
 * handle and the object, and gives up the object first. HostStream claims gStream, creates the
 * buffers and starts the driver, whose callbacks then find the stream through gStream. Both
 * buffer-switch callbacks end in Process, which records and plays one half of the double buffer.
 * Restart requests only set a flag: the host has to poll it and call Stop and Start itself.
 */
#include "driver/asiohost/DriverHost.h"

#include <algorithm>
#include <dlfcn.h>

namespace MV::ASIOHOST {

namespace {

using namespace MV::ASIO;

// The one stream the driver's callbacks reach.
std::atomic<HostStream*> gStream{nullptr};

} // namespace

LoadedDriver::~LoadedDriver() {
    Unload();
}

bool LoadedDriver::Load(const std::string& library, const COM::Guid& classId, std::string& error) {
    // Lets go of an earlier driver first, so Load can be called again on the same object; a failed
    // Load therefore leaves nothing loaded.
    Unload();
    library_ = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " + library;
        return false;
    }
    auto getClassObject = reinterpret_cast<COM::GetClassObjectFunction>(::dlsym(library_, COM::kGetClassObjectName));
    if (getClassObject == nullptr) {
        error = library + " is not a driver library";
        Unload();
        return false;
    }
    COM::IClassFactory* factory = nullptr;
    COM::Result result = getClassObject(&classId, &COM::IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (COM::Failed(result) || factory == nullptr) {
        error = "the library has no driver of that class";
        Unload();
        return false;
    }
    // The driver's interface is asked for by its class identifier.
    result = factory->CreateInstance(nullptr, classId, reinterpret_cast<void**>(&driver_));
    // The factory is needed for this one call only and is released whether or not the object was
    // made.
    factory->Release();
    if (COM::Failed(result) || driver_ == nullptr) {
        driver_ = nullptr;
        error = "the driver object could not be made";
        Unload();
        return false;
    }
    return true;
}

void LoadedDriver::Unload() {
    // The object goes before the library is asked whether it can unload, since a live object would
    // be a reason to refuse, and its code lies in that library.
    if (driver_ != nullptr) driver_->Release();
    driver_ = nullptr;
    if (library_ == nullptr) return;
    auto canUnload = reinterpret_cast<COM::CanUnloadNowFunction>(::dlsym(library_, COM::kCanUnloadNowName));
    // A library without this entry is closed straight away. One that refuses stays mapped, and
    // only the handle is forgotten here.
    if (canUnload == nullptr || canUnload() == COM::S_OK) ::dlclose(library_);
    library_ = nullptr;
}

std::int32_t CallLibraryEntry(const std::string& library, const char* entry, std::string& error) {
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " + library;
        return -1;
    }
    auto function = reinterpret_cast<COM::RegisterServerFunction>(::dlsym(handle, entry));
    // A missing entry gives -1 with error filled. A function that itself returns a failure leaves
    // error untouched, so the caller has to look at the result as well.
    const std::int32_t result = function != nullptr ? function() : -1;
    if (function == nullptr) error = library + " has no entry point " + entry;
    ::dlclose(handle);
    return result;
}

HostStream::HostStream(IASIO& driver, WaveData play, std::size_t recordFrames)
    : driver_(driver)
    , play_(std::move(play))
    , recordFrames_(recordFrames) {}

HostStream::~HostStream() {
    Stop();
}

// Each Start begins a new recording from position 0, while the counters in the report carry on
// over restarts. The restart flag is not cleared here either; that is left to ClearRestart.
bool HostStream::Start(std::string& error) {
    Stop();
    HostStream* none = nullptr;
    // Claims the process's one stream slot atomically, so of two streams starting together only
    // one gets it. It is set before createBuffers and start, because callbacks may come as soon as
    // the driver runs.
    if (!gStream.compare_exchange_strong(none, this)) {
        error = "another stream runs in this process";
        return false;
    }
    std::int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    driver_.getChannels(&inputs_, &outputs_);
    driver_.getBufferSize(&minimum, &maximum, &preferred, &granularity);
    bufferSize_ = preferred;
    driver_.setClockSource(0); // the device's one clock
    buffers_.clear();
    // Inputs are listed before outputs, each numbered from 0. Process walks the list in this order
    // and counts the two kinds separately.
    for (std::int32_t i = 0; i < inputs_; ++i)
        buffers_.push_back({ASIOTrue, i, {}});
    for (std::int32_t i = 0; i < outputs_; ++i)
        buffers_.push_back({ASIOFalse, i, {}});
    // Allocated in full here, so that the driver's thread never has to grow a vector while
    // streaming.
    recorded_.assign(static_cast<std::size_t>(std::max(inputs_, 0)), std::vector<std::int32_t>(recordFrames_, 0));
    recordedFrames_ = 0;
    expectedPosition_ = 0;
    outputReady_ = driver_.outputReady() == ASE_OK;
    // Kept in a member, so the table the driver was given stays valid for as long as the stream
    // does.
    callbacks_ = {&OnBufferSwitch, &OnRateChange, &OnMessage, &OnBufferSwitchTimeInfo};
    ASIOError result =
        driver_.createBuffers(buffers_.data(), static_cast<std::int32_t>(buffers_.size()), bufferSize_, &callbacks_);
    if (result == ASE_OK) {
        result = driver_.start();
        // Buffers that were created have to be given back when only the start failed; started_ is
        // still false, so Stop would not do it.
        if (result != ASE_OK) driver_.disposeBuffers();
    }
    if (result != ASE_OK) {
        char text[124] = {};
        driver_.getErrorMessage(text);
        error = "the driver refused to stream (" + std::to_string(result) + ")" + (text[0] ? ": " : "") + text;
        // Frees the slot by hand for the same reason, or no stream could start in this process
        // again.
        gStream.store(nullptr);
        return false;
    }
    started_ = true;
    return true;
}

void HostStream::Stop() {
    // Without this test, stopping an idle stream would clear gStream while another stream owns it.
    if (!started_) return;
    driver_.stop();
    driver_.disposeBuffers();
    started_ = false;
    gStream.store(nullptr);
}

void HostStream::Process(std::int32_t half, std::uint64_t position) {
    // With 256-frame buffers the expected positions are 0, 256, 512 and so on. A jump from 256 to
    // 768 counts one gap, and the next expected position is then 1024. A first switch that is not
    // at 0 counts too.
    if (position != expectedPosition_) positionGaps_.fetch_add(1, std::memory_order_relaxed);
    expectedPosition_ = position + static_cast<std::uint64_t>(bufferSize_);
    const auto frames = static_cast<std::size_t>(bufferSize_);
    const std::size_t half_ = static_cast<std::size_t>(half & 1);
    std::size_t input = 0;
    std::size_t output = 0;
    for (const ASIOBufferInfo& info : buffers_) {
        auto* samples = static_cast<std::int32_t*>(info.buffers[half_]);
        if (samples == nullptr) continue;
        if (info.isInput != 0) {
            auto& record = recorded_[input++];
            // Samples go to their place by position, so skipped frames stay 0 in the recording;
            // whatever lies beyond the room for it is dropped.
            for (std::size_t i = 0; i < frames && position + i < record.size(); ++i)
                record[position + i] = samples[i];
        } else {
            const std::size_t channel = output++;
            for (std::size_t i = 0; i < frames; ++i) {
                const std::uint64_t frame = position + i;
                // Outputs beyond the file's channels take them in turn: with a stereo file, output
                // 2 plays channel 0 and output 3 channel 1. Past the file's end, or without a
                // file, the output is silence.
                samples[i] = play_.channels != 0 && frame < play_.Frames()
                                 ? play_.samples[frame * play_.channels + channel % play_.channels]
                                 : 0;
            }
        }
    }
    // Comes after the loop because it tells the driver that the outputs are written.
    if (outputReady_) driver_.outputReady();
    // The end of the furthest block, not a sum: position 960 with 64 frames and room for 1000
    // gives 1000. Stored with release after the samples, so a reader that sees the count sees them
    // as well.
    recordedFrames_.store(std::min<std::uint64_t>(position + frames, recordFrames_), std::memory_order_release);
    switches_.fetch_add(1, std::memory_order_relaxed);
}

void HostStream::OnBufferSwitch(std::int32_t half, ASIOBool /*direct*/) {
    HostStream* host = gStream.load(std::memory_order_acquire);
    if (host == nullptr) return;
    ASIOSamples position;
    ASIOTimeStamp stamp;
    // This form of the callback carries no position, so the driver is asked for it; the time-info
    // form brings its own.
    host->driver_.getSamplePosition(&position, &stamp);
    host->Process(half, ToU64(position));
}

ASIOTime* HostStream::OnBufferSwitchTimeInfo(ASIOTime* time, std::int32_t half, ASIOBool /*direct*/) {
    HostStream* host = gStream.load(std::memory_order_acquire);
    if (host != nullptr && time != nullptr) host->Process(half, ToU64(time->timeInfo.samplePosition));
    return nullptr;
}

void HostStream::OnRateChange(ASIOSampleRate rate) {
    HostStream* host = gStream.load(std::memory_order_acquire);
    if (host == nullptr) return;
    host->lastRate_.store(rate);
    host->rateChanges_.fetch_add(1);
}

std::int32_t HostStream::OnMessage(std::int32_t selector, std::int32_t value, void*, double*) {
    HostStream* host = gStream.load(std::memory_order_acquire);
    switch (selector) {
    case kAsioSelectorSupported:
        // For this selector, value holds the selector being asked about, and the answer is 1 for
        // the ones handled below.
        return value == kAsioEngineVersion || value == kAsioResetRequest || value == kAsioBufferSizeChange ||
                       value == kAsioSupportsTimeInfo
                   ? 1
                   : 0;
    case kAsioEngineVersion:
        return 2;
    case kAsioSupportsTimeInfo:
        return 1;
    case kAsioResetRequest:
        if (host != nullptr) {
            host->resets_.fetch_add(1);
            // Only noted, since this runs inside a call from the driver; stopping and disposing
            // its buffers is left to the host.
            host->restart_.store(true, std::memory_order_release);
        }
        return 1;
    case kAsioBufferSizeChange:
        // Taken as a reset: the host stops and starts again at the driver's new size.
        if (host != nullptr) {
            host->bufferSizeChanges_.fetch_add(1);
            host->restart_.store(true, std::memory_order_release);
        }
        return 1;
    default:
        return 0;
    }
}

StreamReport HostStream::Report() const {
    StreamReport report;
    report.switches = switches_.load();
    report.positionGaps = positionGaps_.load();
    report.resetRequests = resets_.load();
    report.bufferSizeChanges = bufferSizeChanges_.load();
    report.rateChanges = rateChanges_.load();
    report.lastRateChange = lastRate_.load();
    report.bufferSize = bufferSize_;
    driver_.getLatencies(&report.inputLatency, &report.outputLatency);
    driver_.getSampleRate(&report.sampleRate);
    return report;
}

WaveData HostStream::Recording() const {
    WaveData data;
    ASIOSampleRate rate = 0;
    driver_.getSampleRate(&rate);
    data.sampleRate = static_cast<std::uint32_t>(rate);
    data.channels = static_cast<std::uint32_t>(recorded_.size());
    const auto frames = static_cast<std::size_t>(recordedFrames_.load());
    data.samples.resize(frames * data.channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < data.channels; ++c)
            data.samples[f * data.channels + c] = recorded_[c][f];
    return data;
}

} // namespace MV::ASIOHOST
