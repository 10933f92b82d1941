// Clip loading without a mixer and the length fallback every mixer shares.
#include "engine/audio/AudioClip.h"

#include "engine/audio/Mixer.h"
#include "engine/audio/OggInfo.h"
#include "engine/audio/WavInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"

namespace Engine {

std::string AudioClip::FileName(std::string_view name) { return std::string(name) + ".wav"; }

std::string AudioClip::StreamFileName(std::string_view name) { return std::string(name) + ".ogg"; }

// Validate answers with a reason, so an empty one means the name is accepted. The Ogg file is
// tried first and wins when both exist.
std::optional<std::filesystem::path> AudioClip::Find(const Resources& resources, std::string_view name) {
    if (!Resources::Validate(name).empty()) return std::nullopt;
    if (auto ogg = resources.Resolve(StreamFileName(name))) return ogg;
    return resources.Resolve(FileName(name));
}

float AudioClip::LengthOf(const Resources& resources, std::string_view name) {
    // One string collects the reason from whichever step fails, so all failures share the warning
    // at the end.
    std::string reason = Resources::Validate(name);
    if (reason.empty()) {
        if (auto path = Find(resources, name)) {
            std::string error;
            double seconds = 0;
            // Find may return either format, so the extension picks the reader. A failed read
            // leaves seconds at 0.
            if (path->extension() == ".ogg") {
                if (auto info = OggInfo::Read(*path, &error)) seconds = info->Seconds();
            } else if (auto info = WavInfo::Read(*path, &error)) {
                seconds = info->Seconds();
            }
            if (seconds > 0) return static_cast<float>(seconds);
            // The headers can be readable and still give no length; then error is empty and a
            // reason is supplied here.
            reason = error.empty() ? "no samples" : error;
        } else {
            reason =
                "no file " + FileName(name) + " or " + StreamFileName(name) + " under " + resources.Root().string();
        }
    }
    // std::to_string gives "1.000000" for 1, and four characters of it leave "1.00".
    Log::Warning("audio clip \"" + std::string(name) + "\": " + reason + "; assuming " +
                 std::to_string(DefaultLength).substr(0, 4) + " s");
    return DefaultLength;
}

// Never returns null by itself without a mixer: the clip then has handle 0, with a measured length
// if there are resources and DefaultLength otherwise.
std::shared_ptr<AudioClip> AudioClip::Load(std::string_view name) {
    Runtime* rt = Runtime::TryCurrent();
    if (rt != nullptr && rt->mixer != nullptr) return rt->mixer->LoadClip(name);
    if (rt != nullptr && rt->resources != nullptr)
        return std::make_shared<AudioClip>(std::string(name), LengthOf(*rt->resources, name));
    return std::make_shared<AudioClip>(std::string(name), DefaultLength);
}

}  // namespace Engine
