/*
 * Defines the one open mutex for the process, reads the registered description, and handles close
 * and version calls on an existing object.
 */
#include "ComponentBase.h"

std::mutex ComponentInitLocker::sComponentOpenMutex;

// What the system registered the instance's component as.
AudioComponentDescription ComponentBase::GetComponentDescription() const {
    AudioComponentDescription description{};
    AudioComponentGetDescription(AudioComponentInstanceGetComponent(mComponentInstance), &description);
    return description;
}

ComponentResult ComponentBase::ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This) {
    switch (params->what) {
        case kComponentCloseSelect:
            // Runs before delete, while virtual calls still reach the derived class.
            This->PreDestructor();
            // Cleared before delete, so the instance never refers to a deleted object.
            SetComponentInstanceStorage(This->mComponentInstance, nullptr);
            delete This;
            return noErr;
        case kComponentVersionSelect: return This->Version();
        default: return badComponentSelector;
    }
}
