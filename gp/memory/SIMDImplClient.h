#pragma once
// Marks a class as a user of the SIMD implementation of generation N; it adds nothing but a distinct base type.

namespace MV::GP::SIMD {

template <int N, class Base>
class SIMDImplClient : public Base {
public:
    using Base::Base;
};

} // namespace MV::GP::SIMD
