// A small VST3 host for tests: loads the built bundle's library as a DAW
// does (dlopen / LoadLibrary, the module entry, GetPluginFactory), creates
// the class the factory lists, and drives the instance only through the
// interfaces it answers. Also the host-side objects a host lends the
// plug-in: a memory stream for state and the queues of parameter changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/audio_processor.h"
#include "sdk/component.h"
#include "sdk/edit_controller.h"
#include "sdk/plugin_factory.h"

namespace vst3host {

// The library, loaded once per process from the path the build passes in,
// its module entry called, its factory held until exit.
class Module {
public:
    static Module& instance();
    const std::string& path() const { return path_; }
    vst3::IPluginFactory* factory() const { return factory_; }
    // Null when the library does not export the name.
    void* symbol(const char* name) const;
    // The ID of the first class the factory lists.
    const vst3::TUID& classId() const { return classId_; }

private:
    Module();
    std::string path_;
    void* handle_ = nullptr;
    vst3::IPluginFactory* factory_ = nullptr;
    vst3::TUID classId_{};
};

// The host's own objects: they answer FUnknown and one interface, count
// references and are never deleted by the count, so a test can check that
// the plug-in gave back every reference it took.
template <class Interface>
class HostObject : public Interface {
public:
    explicit HostObject(const vst3::TUID& iid) : iid_(iid) {}
    vst3::tresult VST3_CALL queryInterface(const vst3::TUID& iid, void** obj) override {
        if (vst3::sameTUID(iid.bytes, vst3::kFUnknownIID) || vst3::sameTUID(iid.bytes, iid_)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return vst3::kResultOk;
        }
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t VST3_CALL addRef() override { return ++references_; }
    uint32_t VST3_CALL release() override { return --references_; }
    uint32_t references() const { return references_; }

private:
    vst3::TUID iid_;
    std::atomic<uint32_t> references_{1};
};

// A stream over a byte vector. readLimit caps the bytes one read call
// hands out (a host may give less than asked); failAfter makes reads fail
// once that many bytes have been read (a broken medium).
class MemoryStream final : public HostObject<vst3::IBStream> {
public:
    explicit MemoryStream(std::vector<unsigned char> bytes = {})
        : HostObject(vst3::kIBStreamIID), bytes_(std::move(bytes)) {}
    vst3::tresult VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    vst3::tresult VST3_CALL write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    vst3::tresult VST3_CALL seek(int64_t pos, int32_t mode, int64_t* result) override;
    vst3::tresult VST3_CALL tell(int64_t* pos) override;

    const std::vector<unsigned char>& bytes() const { return bytes_; }
    size_t position() const { return pos_; }
    int32_t readLimit = INT32_MAX;
    size_t failAfter = SIZE_MAX;

private:
    std::vector<unsigned char> bytes_;
    size_t pos_ = 0;
};

// One parameter's points within a call; storage is set up before the call.
// claim() makes it a faulty host's queue: it states that many points and
// answers every index past the stored ones with the last stored point.
// Every getPoint call is counted; after kMaxPointsRead of them a claiming
// queue answers no more, so a plug-in that reads all it claims fails a
// count rather than reading for seconds.
class ParamQueue final : public HostObject<vst3::IParamValueQueue> {
public:
    static constexpr int64_t kMaxPointsRead = int64_t{1} << 20;
    ParamQueue(vst3::ParamID id) : HostObject(vst3::kIParamValueQueueIID), id_(id) {}
    vst3::ParamID VST3_CALL getParameterId() override { return id_; }
    int32_t VST3_CALL getPointCount() override {
        return claimed_ >= 0 ? claimed_ : static_cast<int32_t>(points_.size());
    }
    vst3::tresult VST3_CALL getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value) override;
    vst3::tresult VST3_CALL addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index) override;

    void claim(int32_t count) { claimed_ = count; }
    int64_t pointsRead() const { return pointsRead_; }

private:
    struct Point {
        int32_t offset;
        double value;
    };
    vst3::ParamID id_;
    std::vector<Point> points_;
    int32_t claimed_ = -1;
    int64_t pointsRead_ = 0;
};

class ParameterChanges final : public HostObject<vst3::IParameterChanges> {
public:
    ParameterChanges() : HostObject(vst3::kIParameterChangesIID) {}
    int32_t VST3_CALL getParameterCount() override { return static_cast<int32_t>(queues_.size()); }
    vst3::IParamValueQueue* VST3_CALL getParameterData(int32_t index) override;
    vst3::IParamValueQueue* VST3_CALL addParameterData(const vst3::ParamID& id, int32_t& index) override;
    // Adds a point to the queue of `id`, creating the queue when needed.
    void add(vst3::ParamID id, int32_t offset, double value);
    const std::vector<std::unique_ptr<ParamQueue>>& queues() const { return queues_; }

private:
    std::vector<std::unique_ptr<ParamQueue>> queues_;
};

// One instance: created through the factory as IComponent and initialised;
// its processor and controller asked from it as a host asks. Terminated and
// released when destroyed.
class Instance {
public:
    // Null when the factory answers no instance.
    static std::unique_ptr<Instance> create();
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;

    // The calls a host makes before processing: setupProcessing (realtime),
    // both buses active, stereo arrangements, setActive, setProcessing.
    void start(int32_t sampleSize, double sampleRate, int32_t maxBlock = 4096);
    // One process() call on stereo buffers; inputs may be the outputs.
    // changes are the call's input parameter changes, outputChanges where
    // the plug-in writes its own.
    vst3::tresult process(float** inputs, float** outputs, int32_t frames, vst3::IParameterChanges* changes = nullptr,
                          vst3::IParameterChanges* outputChanges = nullptr);
    vst3::tresult process(double** inputs, double** outputs, int32_t frames, vst3::IParameterChanges* changes = nullptr,
                          vst3::IParameterChanges* outputChanges = nullptr);
    // getState into a fresh stream: the bytes and the answer.
    std::vector<unsigned char> state(vst3::tresult* answer = nullptr);
    vst3::tresult setState(const std::vector<unsigned char>& bytes);

private:
    Instance() = default;
    vst3::tresult processData(int32_t sampleSize, void** inputs, void** outputs, int32_t frames,
                              vst3::IParameterChanges* changes, vst3::IParameterChanges* outputChanges);
};

// A host string (UTF-16) as ASCII text, up to its terminator.
std::string toAscii(const vst3::char16* text, size_t units = 128);
// ASCII text as a host string.
std::vector<vst3::char16> toString16(const std::string& text);

}  // namespace vst3host
