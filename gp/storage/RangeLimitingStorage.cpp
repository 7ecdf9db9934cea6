/*
 * Maps positions relative to a window onto the absolute positions of an inner storage. The window
 * keeps no position of its own: the inner one is shared, so moving the inner storage directly also
 * moves the window. Open fixes the range and ownership, and Seek translates offsets and then
 * derives the window's state from where the inner storage landed.
 */
#include "gp/storage/RangeLimitingStorage.h"

namespace MV::GP {

bool RangeLimitingStorage::Open(std::int64_t start, std::int64_t length, IStorage* inner, bool ownsInner) {
    Close();
    if (!inner) return false;
    inner_ = inner;
    ownsInner_ = ownsInner;
    start_ = start;
    length_ = length;
    mode_ = inner->GetMode();
    state_ = StorageState::Ok;
    const std::int64_t p = inner->Tell();
    // The inner position is only checked, not moved, so the caller seeks into the window first. A
    // position exactly at the end is accepted.
    if (start < 0 || length < 0 || p < start || (length != 0 && p > start + length)) {
        Close();
        return false;
    }
    return true;
}

void RangeLimitingStorage::Close() {
    if (ownsInner_) delete inner_;
    inner_ = nullptr;
    ownsInner_ = false;
    mode_ = StorageMode::None;
    state_ = StorageState::Closed;
}

std::size_t RangeLimitingStorage::Read(void* buffer, std::size_t count) {
    if (!IsUsable()) return 0;
    if (length_ == 0) return inner_->Read(buffer, count);
    const std::int64_t p = inner_->Tell();
    if (p < start_ || p > start_ + length_) return 0;
    const auto left = static_cast<std::size_t>(start_ + length_ - p);
    // With start 100, length 50 and the inner storage at 140, a request for 30 is cut to 10. The
    // inner storage sees only the cut count, so the window's end shows as a short count.
    return inner_->Read(buffer, count < left ? count : left);
}

std::size_t RangeLimitingStorage::Write(const void* buffer, std::size_t count) {
    if (!IsUsable()) return 0;
    return inner_->Write(buffer, count);
}

std::int64_t RangeLimitingStorage::Tell() {
    if (!inner_) return -1;
    const std::int64_t p = inner_->Tell();
    if (p < start_ || (length_ != 0 && p > start_ + length_)) return -1;
    return p - start_;
}

std::int64_t RangeLimitingStorage::Seek(std::int64_t offset, SeekOrigin origin) {
    if (!inner_) return -1;
    if (offset < 0 && origin != SeekOrigin::Current) {
        state_ = StorageState::Error;
        return -1;
    }
    switch (origin) {
    case SeekOrigin::Begin:
        inner_->Seek(start_ + offset, SeekOrigin::Begin);
        break;
    case SeekOrigin::Current:
        inner_->Seek(offset, SeekOrigin::Current);
        break;
    case SeekOrigin::End:
        if (length_ == 0) {
            inner_->Seek(offset, SeekOrigin::End);
        } else if (offset > length_) {
            state_ = StorageState::Error;
            return -1;
        } else {
            // With start 100, length 50 and offset 10 the inner storage goes to 140, which Tell
            // reports as 40.
            inner_->Seek(start_ + length_ - offset, SeekOrigin::Begin);
        }
        break;
    }
    // An end or error of the inner storage is taken over as it is; otherwise the place within the
    // window decides.
    if (inner_->GetState() != StorageState::Ok) {
        state_ = inner_->GetState();
    } else {
        const std::int64_t p = Tell();
        if (p < 0)
            state_ = StorageState::Error;
        else
            state_ = (length_ != 0 && p == length_) ? StorageState::AtEnd : StorageState::Ok;
    }
    return Tell();
}

} // namespace MV::GP
