/*
 * Loads the plug-in library once, creates its first class and drives it as a host would, lending
 * it in-memory streams and parameter queues. Instance::create takes the factory and class ID from
 * the one Module, and start comes before process. Both process overloads meet in processData,
 * which builds the call's structures on the stack, while state and setState each use a fresh
 * MemoryStream. A library that cannot be loaded or entered aborts the process; a failed creation
 * returns null to the test.
 */
#include "vst3_test_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shared_library.h"

namespace vst3host {

using namespace vst3;

// The library loads on the first call, and C++ runs that initialisation once even if several
// threads arrive together.
Module& Module::instance() {
    static Module module;
    return module;
}

// The build's library, or the copy that KORVANE_VST3_PATH names (the
// packaging tests run these suites on the installed one).
Module::Module() {
    const char* copy = std::getenv("KORVANE_VST3_PATH");
    // A variable that is set but empty counts as unset and gives the built-in path.
    path_ = copy && *copy ? copy : KORVANE_VST3_PATH;
    handle_ = korvane::testing::loadSharedLibrary(path_);
    if (!handle_) {
        std::fprintf(stderr, "cannot load %s\n", path_.c_str());
        std::abort();
    }
#if defined(_WIN32)
    using EntryProc = bool (*)();
    auto entry = reinterpret_cast<EntryProc>(symbol("InitDll"));
    const bool entered = entry && entry();
#else
    using EntryProc = bool (*)(void*);
    auto entry = reinterpret_cast<EntryProc>(symbol("ModuleEntry"));
    const bool entered = entry && entry(handle_);
#endif
    auto getFactory = reinterpret_cast<GetFactoryProc>(symbol("GetPluginFactory"));
    // The factory is asked for only after the module entry answered true; otherwise it stays null
    // and the check below aborts.
    factory_ = entered && getFactory ? getFactory() : nullptr;
    PClassInfo info{};
    if (!factory_ || factory_->getClassInfo(0, &info) != kResultOk) {
        std::fprintf(stderr, "%s: no module entry, factory or class\n", path_.c_str());
        std::abort();
    }
    classId_ = info.cid;
}

void* Module::symbol(const char* name) const { return korvane::testing::sharedLibrarySymbol(handle_, name); }

tresult VST3_CALL MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead) {
    if (numBytesRead) *numBytesRead = 0;
    if (numBytes < 0 || !buffer) return kInvalidArgument;
    if (pos_ >= failAfter) return kInternalError;
    // The smallest of the request, the cap and the bytes left wins, so at the end of the data a
    // read succeeds with 0 bytes.
    size_t n = std::min({static_cast<size_t>(numBytes), static_cast<size_t>(readLimit), bytes_.size() - pos_});
    // A read that would cross failAfter is cut short and the next one fails: with 20 bytes,
    // failAfter 10 and position 8, a request for 4 gives 2, then kInternalError.
    n = std::min(n, failAfter - pos_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    if (numBytesRead) *numBytesRead = static_cast<int32_t>(n);
    return kResultOk;
}

tresult VST3_CALL MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    if (numBytes < 0 || !buffer) return kInvalidArgument;
    const unsigned char* p = static_cast<const unsigned char*>(buffer);
    // Grows the vector only by what sticks out past its end: 10 bytes, position 8 and 4 written
    // make 12. A gap left by a seek past the end is filled with zeros.
    if (bytes_.size() < pos_ + static_cast<size_t>(numBytes)) bytes_.resize(pos_ + static_cast<size_t>(numBytes));
    if (numBytes > 0) std::memcpy(bytes_.data() + pos_, p, static_cast<size_t>(numBytes));
    pos_ += static_cast<size_t>(numBytes);
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult VST3_CALL MemoryStream::seek(int64_t pos, int32_t mode, int64_t* result) {
    // Any mode but the two tested here counts from the end, so seeking -4 that way in 16 bytes
    // gives 12.
    const int64_t base = mode == kIBSeekSet   ? 0
                         : mode == kIBSeekCur ? static_cast<int64_t>(pos_)
                                              : static_cast<int64_t>(bytes_.size());
    if (base + pos < 0) return kInvalidArgument;
    pos_ = static_cast<size_t>(base + pos);
    if (result) *result = static_cast<int64_t>(pos_);
    return kResultOk;
}

tresult VST3_CALL MemoryStream::tell(int64_t* pos) {
    if (!pos) return kInvalidArgument;
    *pos = static_cast<int64_t>(pos_);
    return kResultOk;
}

tresult VST3_CALL ParamQueue::getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) {
    // Refused calls count too, so pointsRead() shows every attempt.
    ++pointsRead_;
    if ((claimed_ >= 0 && pointsRead_ > kMaxPointsRead) || index < 0 || index >= getPointCount() || points_.empty())
        return kInvalidArgument;
    // With 3 stored points and a claim of 1000, index 5 passes the check above and is answered
    // with point 2.
    const Point& p = points_[std::min(static_cast<size_t>(index), points_.size() - 1)];
    sampleOffset = p.offset;
    value = p.value;
    return kResultOk;
}

tresult VST3_CALL ParamQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) {
    index = static_cast<int32_t>(points_.size());
    points_.push_back({sampleOffset, value});
    return kResultOk;
}

IParamValueQueue* VST3_CALL ParameterChanges::getParameterData(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= queues_.size()) return nullptr;
    return queues_[static_cast<size_t>(index)].get();
}

IParamValueQueue* VST3_CALL ParameterChanges::addParameterData(const ParamID& id, int32_t& index) {
    // Asking again for a known ID returns its existing queue and index, which keeps one queue per
    // parameter.
    for (size_t i = 0; i < queues_.size(); ++i)
        if (queues_[i]->getParameterId() == id) {
            index = static_cast<int32_t>(i);
            return queues_[i].get();
        }
    index = static_cast<int32_t>(queues_.size());
    // Queues are held by pointer, so those handed out earlier stay valid when the vector
    // reallocates.
    queues_.push_back(std::make_unique<ParamQueue>(id));
    return queues_.back().get();
}

void ParameterChanges::add(ParamID id, int32_t offset, double value) {
    int32_t index = 0;
    addParameterData(id, index)->addPoint(offset, value, index);
}

std::unique_ptr<Instance> Instance::create() {
    Module& module = Module::instance();
    void* obj = nullptr;
    if (module.factory()->createInstance(module.classId(), kIComponentIID, &obj) != kResultOk || !obj) return nullptr;
    // From here the Instance owns the reference, so each early return below runs its destructor,
    // which releases whatever was obtained.
    std::unique_ptr<Instance> instance(new Instance());
    instance->component = static_cast<IComponent*>(obj);
    if (instance->component->initialize(nullptr) != kResultOk) return nullptr;
    void* processor = nullptr;
    void* controller = nullptr;
    instance->component->queryInterface(kIAudioProcessorIID, &processor);
    instance->component->queryInterface(kIEditControllerIID, &controller);
    instance->processor = static_cast<IAudioProcessor*>(processor);
    instance->controller = static_cast<IEditController*>(controller);
    if (!instance->processor || !instance->controller) return nullptr;
    return instance;
}

Instance::~Instance() {
    if (!component) return;
    // Deactivation comes before terminate, and the component's own reference goes last, after
    // those of the interfaces queried from it.
    component->setActive(false);
    component->terminate();
    if (controller) controller->release();
    if (processor) processor->release();
    component->release();
}

void Instance::start(int32_t sampleSize, double sampleRate, int32_t maxBlock) {
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
    // VST3 expects the setup while the component is inactive, so it precedes setActive(true), and
    // setProcessing follows activation.
    processor->setupProcessing(setup);
    component->activateBus(kAudio, kInput, 0, true);
    component->activateBus(kAudio, kOutput, 0, true);
    SpeakerArrangement in = kArrStereo, out = kArrStereo;
    processor->setBusArrangements(&in, 1, &out, 1);
    component->setActive(true);
    processor->setProcessing(true);
}

tresult Instance::processData(int32_t sampleSize, void** inputs, void** outputs, int32_t frames,
                              IParameterChanges* changes, IParameterChanges* outputChanges) {
    AudioBusBuffers in{};
    AudioBusBuffers out{};
    in.numChannels = 2;
    out.numChannels = 2;
    // In VST3 the 32-bit and 64-bit buffer pointers share a union, so this passes double buffers
    // too; symbolicSampleSize tells the plug-in which they are.
    in.channelBuffers32 = reinterpret_cast<float**>(inputs);
    out.channelBuffers32 = reinterpret_cast<float**>(outputs);
    // Every output channel starts flagged silent, so a plug-in that produces sound has to clear
    // the flags itself.
    out.silenceFlags = ~0ull;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = changes;
    data.outputParameterChanges = outputChanges;
    return processor->process(data);
}

tresult Instance::process(float** inputs, float** outputs, int32_t frames, IParameterChanges* changes,
                          IParameterChanges* outputChanges) {
    return processData(kSample32, reinterpret_cast<void**>(inputs), reinterpret_cast<void**>(outputs), frames, changes,
                       outputChanges);
}

tresult Instance::process(double** inputs, double** outputs, int32_t frames, IParameterChanges* changes,
                          IParameterChanges* outputChanges) {
    return processData(kSample64, reinterpret_cast<void**>(inputs), reinterpret_cast<void**>(outputs), frames, changes,
                       outputChanges);
}

std::vector<unsigned char> Instance::state(tresult* answer) {
    MemoryStream stream;
    // Whatever was written is returned even when getState fails, so a caller that cares must look
    // at answer.
    const tresult result = component->getState(&stream);
    if (answer) *answer = result;
    return stream.bytes();
}

tresult Instance::setState(const std::vector<unsigned char>& bytes) {
    // The stream starts at position 0 and lives only for this call, so the plug-in must not keep a
    // reference to it.
    MemoryStream stream(bytes);
    return component->setState(&stream);
}

std::string toAscii(const char16* text, size_t units) {
    std::string s;
    // The units limit ends the scan in a full field without a terminator. Each non-ASCII unit
    // becomes one '?', so a surrogate pair gives two.
    for (size_t i = 0; i < units && text[i] != 0; ++i) s += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return s;
}

std::vector<char16> toString16(const std::string& text) {
    std::vector<char16> s(text.begin(), text.end());
    s.push_back(0);
    return s;
}

}  // namespace vst3host
