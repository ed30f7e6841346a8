/*
 * Answers the close and version selectors for an open component object and refuses other selectors
 * with badComponentSelector.
 */
#include "ComponentBase.h"

std::mutex ComponentInitLocker::sComponentOpenMutex;

AudioComponentDescription ComponentBase::GetComponentDescription() const { return mComponentInstance->description; }

ComponentResult ComponentBase::ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This) {
    switch (params->what) {
        case kComponentCloseSelect:
            This->PreDestructor();
            // The instance is reached through This, so its storage is cleared before the delete.
            SetComponentInstanceStorage(This->mComponentInstance, nullptr);
            delete This;
            return noErr;
        case kComponentVersionSelect: return This->Version();
        default: return badComponentSelector;
    }
}
