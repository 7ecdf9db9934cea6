#pragma once
// The layer between the rate converter and the stretcher: it presents the format of the path while nothing is
// open below it (the defaults), and the converter's once it is.

#include "media/stream/AudioStream.h"

namespace MV::MEDIA {

template <class L>
class DummyBlocker : public L {
public:
    [[nodiscard]] const AudioStreamFormat& GetPresentedFormat() const {
        return this->IsOpen() ? L::GetPresentedFormat() : closed_;
    }

private:
    AudioStreamFormat closed_;
};

} // namespace MV::MEDIA
