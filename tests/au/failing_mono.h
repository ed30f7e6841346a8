// The real unit, made to throw at a planned place inside a host's call, so
// tests can show what a way into the unit makes of the exception.
#pragma once

#include <new>
#include <stdexcept>

#include "korvane_mono.h"

namespace au_test {

enum class Where { Nowhere, Constructor, Initialize, SecondKernel };
enum class What { BadAlloc, Status, ErrorCode, Runtime, Other };

struct Plan {
    Where where = Where::Nowhere;
    What what = What::BadAlloc;
};
inline Plan plan;

[[noreturn]] inline void throwPlanned() {
    switch (plan.what) {
        case What::BadAlloc: throw std::bad_alloc();
        case What::Status: throw static_cast<OSStatus>(kAudioUnitErr_FailedInitialization);
        case What::ErrorCode: throw static_cast<OSErr>(-32768);
        case What::Runtime: throw std::runtime_error("inside a call");
        case What::Other: throw 2.5;
    }
    throw 0L;
}

class FailingMono : public KorvaneMono {
public:
    explicit FailingMono(AudioUnit component) : KorvaneMono(component) {
        if (plan.where == Where::Constructor) throwPlanned();
    }
    AUResult Initialize() override {
        kernelsMade = 0;
        if (plan.where == Where::Initialize) throwPlanned();
        return KorvaneMono::Initialize();
    }
    AUKernelHandle NewKernel() override {
        if (++kernelsMade == 2 && plan.where == Where::SecondKernel) throwPlanned();
        return KorvaneMono::NewKernel();
    }

private:
    int kernelsMade = 0;
};

}  // namespace au_test
