#pragma once
// Which vector unit the amplifier models' sample loops run on. Each model's loop is compiled twice: once for the
// x86-64 baseline, which every machine runs and whose rounding is fixed by the order of its operations, and once for
// AVX2 with fused multiply-add, chosen once at start-up when the CPU has both. The wide build rounds differently (a
// fused multiply-add rounds once where the baseline rounds twice), so a model takes it only where its sound stays
// within -100 dB of its peak of the baseline's; the baseline is the one whose samples the reference renders pin. A
// model whose feedback carries the fused rounding further takes AVX2 without fused multiply-adds on the wide unit,
// which gives the baseline's samples bit for bit. Where the CPU has AVX-512, a model whose loop holds more values than
// AVX2's 16 registers may take a build with its encodings and 32 registers, fused or unfused: the same samples as the
// AVX2 build it stands in for.

#include <atomic>
#include <cstdint>

namespace MV::DSP {

enum class VectorUnit : std::uint8_t {
    Baseline, // SSE2, every x86-64
    Wide,     // AVX2 with fused multiply-add
};

// The widest unit this CPU has, found once.
[[nodiscard]] VectorUnit DetectedVectorUnit();

// Whether this CPU has AVX-512 (its foundation with the vector-length, doubleword and byte extensions, and an
// operating system that keeps their state), found once. Its encodings give a loop of four-lane vectors 32 registers
// rather than AVX2's 16.
[[nodiscard]] bool HasThirtyTwoVectorRegisters();

namespace Detail {
// The unit the models run on, for every thread: the detected one unless a VectorUnitScope holds another. It is
// constant-initialised to kUnitNotFound, and found while the module loads or at its first read, whichever comes
// first, so that a read is one load.
inline constexpr std::uint8_t kUnitNotFound = 0xFF;
extern constinit std::atomic<std::uint8_t> activeVectorUnit;
VectorUnit FindActiveVectorUnit();
} // namespace Detail

// Read once per block by each model.
[[nodiscard]] inline VectorUnit ActiveVectorUnit() {
    const std::uint8_t unit = Detail::activeVectorUnit.load(std::memory_order_relaxed);
    if (unit == Detail::kUnitNotFound) [[unlikely]]
        return Detail::FindActiveVectorUnit();
    return static_cast<VectorUnit>(unit);
}

// Runs every model on `unit` (the wide one only where the CPU has it) until the scope ends: for renders that must be
// the same samples on every machine, and for checking one build against the other. Not for use while audio runs.
class VectorUnitScope {
public:
    explicit VectorUnitScope(VectorUnit unit);
    ~VectorUnitScope();
    VectorUnitScope(const VectorUnitScope&) = delete;
    VectorUnitScope& operator=(const VectorUnitScope&) = delete;

private:
    VectorUnit saved;
};

// The two builds of a model's sample loop. A model declares `void Run(const float* const*, float* const*, int)` (its
// whole block, private, with `friend struct VectorDispatch`) and defines its `Process` in its own source file as
// `VectorDispatch::Process(*this, in, out, frames)`, so that both builds are made where `Run` is seen whole. A model
// whose wide build moves its sound too far calls `VectorDispatch::ProcessUnfused` or `VectorDispatch::Baseline`
// instead.
struct VectorDispatch {
    template <class Model>
    static void Process(Model& model, const float* const* in, float* const* out, int frames) {
        if (ActiveVectorUnit() == VectorUnit::Wide)
            Wide(model, in, out, frames);
        else
            model.Run(in, out, frames);
    }

    template <class Model>
    static void Baseline(Model& model, const float* const* in, float* const* out, int frames) {
        model.Run(in, out, frames);
    }

    // For a model whose feedback carries the fused rounding too far: on the wide unit its loop is built with AVX2's
    // encodings but without fused multiply-adds, so that it rounds as the baseline does, operation by operation.
    template <class Model>
    static void ProcessUnfused(Model& model, const float* const* in, float* const* out, int frames) {
        if (ActiveVectorUnit() == VectorUnit::Wide)
            WideUnfused(model, in, out, frames);
        else
            model.Run(in, out, frames);
    }

    // ProcessUnfused for a model whose loop holds more values than AVX2's 16 registers, so that its feedback keeps
    // passing through the stack: where the CPU has AVX-512, the wide unit's loop is built with its encodings and 32
    // registers. AVX-512 brings fused multiply-adds of its own, so contraction is turned off for that build: it still
    // rounds as the baseline does, operation by operation.
    template <class Model>
    static void ProcessUnfusedManyRegisters(Model& model, const float* const* in, float* const* out, int frames) {
        if (ActiveVectorUnit() != VectorUnit::Wide)
            model.Run(in, out, frames);
        else if (HasThirtyTwoVectorRegisters())
            WideUnfusedManyRegisters(model, in, out, frames);
        else
            WideUnfused(model, in, out, frames);
    }

    // Process for a model whose fused loop holds more values than AVX2's 16 registers: where the CPU has AVX-512, the
    // wide unit's loop is built with its encodings and 32 registers, fused multiply-adds kept. A model takes it only
    // where that build gives the AVX2 fused build's samples bit for bit, so that its wide renders stay where they were.
    template <class Model>
    static void ProcessManyRegisters(Model& model, const float* const* in, float* const* out, int frames) {
        if (ActiveVectorUnit() != VectorUnit::Wide)
            model.Run(in, out, frames);
        else if (HasThirtyTwoVectorRegisters())
            WideManyRegisters(model, in, out, frames);
        else
            Wide(model, in, out, frames);
    }

    // Everything `Run` calls is inlined, so that the whole loop, not just its outer frame, is built for the wide unit;
    // what stays out of line is the baseline's.
    template <class Model>
    [[gnu::target("avx2,fma"), gnu::flatten]] static void Wide(Model& model, const float* const* in, float* const* out,
                                                               int frames) {
        model.Run(in, out, frames);
    }

    template <class Model>
    [[gnu::target("avx2"), gnu::flatten]] static void WideUnfused(Model& model, const float* const* in,
                                                                  float* const* out, int frames) {
        model.Run(in, out, frames);
    }

    template <class Model>
    [[gnu::target("avx2,fma,avx512f,avx512vl,avx512dq,avx512bw"), gnu::flatten]] static void
    WideManyRegisters(Model& model, const float* const* in, float* const* out, int frames) {
        model.Run(in, out, frames);
    }

    template <class Model>
    [[gnu::target("avx2,avx512f,avx512vl,avx512dq,avx512bw"), gnu::optimize("fp-contract=off"),
      gnu::flatten]] static void
    WideUnfusedManyRegisters(Model& model, const float* const* in, float* const* out, int frames) {
        model.Run(in, out, frames);
    }
};

} // namespace MV::DSP
