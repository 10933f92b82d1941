// A loaded sound: its resource name, its length, and the mixer's handle to its samples. Clips are
// shared between the sources that play them; the mixer that loaded a clip owns its samples.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Resources;

class AudioClip {
public:
    // Used when a clip's file is missing or unreadable, so that timing code (ducks that wait for a
    // jingle) still has a length to work with.
    static constexpr float DefaultLength = 1.0f;

    AudioClip(std::string name, float length, long long handle = 0)
        : name_(std::move(name)), length_(length), handle_(handle) {}
    // The length is measured when first asked for: a mixer that only times its voices (the
    // headless one) then reads no file header for a clip it never plays to its end.
    AudioClip(std::string name, std::function<float()> measure, long long handle)
        : name_(std::move(name)), length_(0), handle_(handle), measure_(std::move(measure)) {}

    // "Sounds/Click": the resource name without extension.
    const std::string& name() const { return name_; }
    // Seconds.
    float length() const {
        if (measure_) {
            length_ = measure_();
            measure_ = nullptr;
        }
        return length_;
    }
    // The loading mixer's handle; 0 when the clip has no samples (missing file, silent mixer).
    long long handle() const { return handle_; }

    // Loads through the current runtime's mixer; without one, the length comes from the file's
    // WAV header (or DefaultLength, with a warning) and the clip has no samples.
    static std::shared_ptr<AudioClip> Load(std::string_view name);

    // The file of a clip name: "Sounds/Click" -> "Sounds/Click.wav".
    static std::string FileName(std::string_view name);
    // The streamed form of a clip name: "Sounds/Main" -> "Sounds/Main.ogg".
    static std::string StreamFileName(std::string_view name);
    // The clip's file under `resources`: the Ogg Vorbis one when there is one, else the WAV.
    static std::optional<std::filesystem::path> Find(const Resources& resources, std::string_view name);
    // The clip's length from its file's headers under `resources` (an Ogg loop's length is its
    // loop's); DefaultLength and a warning naming the clip when the name is refused or the file
    // is missing or unreadable.
    static float LengthOf(const Resources& resources, std::string_view name);

private:
    std::string name_;
    mutable float length_;
    long long handle_;
    mutable std::function<float()> measure_;
};

}  // namespace Engine
