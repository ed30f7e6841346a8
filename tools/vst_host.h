// A minimal VST 2.4 host: loads a plug-in library, calls its exported entry
// and drives the instance only through the AEffect record it returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../vst/sdk/aeffect.h"

namespace korvane {

// The largest saved state taken from, or handed to, a plug-in this host did
// not build.
inline constexpr size_t kMaxForeignChunkBytes = size_t{64} << 20;

// One loaded library and one instance of its plug-in. Not copyable; closes
// the instance and unloads the library on destruction. Every call is made on
// the thread that owns the object (the tool's only thread).
class VstHost {
public:
    VstHost() = default;
    ~VstHost();
    VstHost(const VstHost&) = delete;
    VstHost& operator=(const VstHost&) = delete;

    // Loads the library at path and creates an instance through
    // VSTPluginMain (or main). On failure returns false and sets error to a
    // one-line reason that names the path.
    bool load(const std::string& path, std::string& error);

    // effOpen, sample rate, block size, sample precision, then resume
    // (effMainsChanged 1).
    void open(float sampleRate, int32_t blockSize, bool useDouble);

    int32_t numInputs() const { return effect_->numInputs; }
    int32_t numOutputs() const { return effect_->numOutputs; }
    int32_t numParams() const { return effect_->numParams; }
    bool canReplacing() const {
        return (effect_->flags & effFlagsCanReplacing) != 0 && effect_->processReplacing != nullptr;
    }
    bool canDoubleReplacing() const {
        return (effect_->flags & effFlagsCanDoubleReplacing) != 0 && effect_->processDoubleReplacing != nullptr;
    }
    bool hasChunks() const { return (effect_->flags & effFlagsProgramChunks) != 0; }

    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);
    std::string parameterName(int32_t index);
    std::string parameterDisplay(int32_t index);
    std::string effectName();

    // effSetChunk / effGetChunk with the program (non-bank) flag clear.
    // getChunk: false and a reason when there is none, or when its size is
    // above maxBytes (nothing is read then).
    void setChunk(const std::vector<uint8_t>& data);
    bool getChunk(size_t maxBytes, std::vector<uint8_t>& data, std::string& error);

    // The plug-in's replacing entries, with its own buffer counts.
    void process(float** inputs, float** outputs, int32_t frames);
    void process(double** inputs, double** outputs, int32_t frames);

    // Suspend (effMainsChanged 0) and effClose; safe to call more than once.
    void close();

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    bool resumed_ = false;
};

}  // namespace korvane
