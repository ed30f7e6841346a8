// A byte stream the host hands over to save or restore state.
#pragma once

#include "funknown.h"

namespace vst3 {

class IBStream : public FUnknown {
public:
    enum : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    // numBytesRead / numBytesWritten may be null.
    virtual tresult VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult VST3_CALL write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult VST3_CALL seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult VST3_CALL tell(int64_t* pos) = 0;

protected:
    ~IBStream() = default;
};
inline constexpr TUID kIBStreamIID = makeTUID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

}  // namespace vst3
