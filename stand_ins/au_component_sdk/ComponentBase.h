// Base of every component object, the process-wide lock that serialises
// opening, and the dispatcher template a component's exported entry calls.
#pragma once

#include <AudioToolbox/AudioComponent.h>
#include <CoreServices/CoreServices.h>

#include <memory>
#include <mutex>
#include <new>

#include "component_arguments.h"

class ComponentBase {
public:
    explicit ComponentBase(AudioComponentInstance inInstance) : mComponentInstance(inInstance) {}
    virtual ~ComponentBase() = default;
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Called once right after construction, and once right before deletion.
    virtual void PostConstructor() {}
    virtual void PreDestructor() {}
    virtual ComponentResult Version() { return 0; }

    AudioComponentInstance GetComponentInstance() const { return mComponentInstance; }
    AudioComponentDescription GetComponentDescription() const;

    // Close and version; everything else is a bad selector. Host's main thread.
    static ComponentResult ComponentEntryDispatch(ComponentParameters* params, ComponentBase* This);

protected:
    AudioComponentInstance mComponentInstance;
};

// Held while a component object is created: shared by every component in
// the process.
class ComponentInitLocker {
public:
    ComponentInitLocker() { sComponentOpenMutex.lock(); }
    ~ComponentInitLocker() { sComponentOpenMutex.unlock(); }
    ComponentInitLocker(const ComponentInitLocker&) = delete;
    ComponentInitLocker& operator=(const ComponentInitLocker&) = delete;

    static std::mutex sComponentOpenMutex;
};

// Runs call and gives its status, or the status of an exception it throws:
// an allocation failure is memFullErr, a thrown 32-bit status is itself, a
// thrown 16-bit error code is widened, anything else is -1. Every way into a
// component goes through here, so no exception leaves one.
template <class Call>
ComponentResult catchingStatus(Call&& call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (OSStatus status) {
        return status;
    } catch (OSErr error) {
        return error;
    } catch (...) {
        return -1;
    }
}

// Turns one component call into a call on the object of class Class.
template <class Class>
class ComponentEntryPoint {
public:
    // Any host thread: open, close, initialise and properties on the main
    // thread; render, parameters and scheduling on the render thread too.
    static ComponentResult Dispatch(ComponentParameters* params, Class* obj) {
        if (params == nullptr) return paramErr;
        return catchingStatus([&]() -> ComponentResult {
            if (params->what != kComponentOpenSelect) return Class::ComponentEntryDispatch(params, obj);
            const AudioComponentInstance instance = componentPointerArgument<ComponentInstanceRecord>(*params, 0);
            if (instance == nullptr) return paramErr;
            const ComponentInitLocker lock;
            std::unique_ptr<Class> object(new Class(instance));
            object->PostConstructor();
            SetComponentInstanceStorage(instance, reinterpret_cast<Handle>(object.release()));
            return noErr;
        });
    }
};
