// Clip loading without a mixer and the length fallback every mixer shares.
#include "engine/audio/AudioClip.h"

#include "engine/audio/Mixer.h"
#include "engine/audio/WavInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"

namespace Engine {

std::string AudioClip::FileName(std::string_view name) { return std::string(name) + ".wav"; }

float AudioClip::LengthOf(const Resources& resources, std::string_view name) {
    std::string file = FileName(name);
    std::string reason = Resources::Validate(name);
    if (reason.empty()) {
        if (auto path = resources.Resolve(file)) {
            std::string error;
            if (auto info = WavInfo::Read(*path, &error); info && info->Seconds() > 0)
                return static_cast<float>(info->Seconds());
            reason = error.empty() ? "no samples" : error;
        } else {
            reason = "no file " + file + " under " + resources.Root().string();
        }
    }
    Log::Warning("audio clip \"" + std::string(name) + "\": " + reason + "; assuming " +
                 std::to_string(DefaultLength).substr(0, 4) + " s");
    return DefaultLength;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view name) {
    Runtime* rt = Runtime::TryCurrent();
    if (rt != nullptr && rt->mixer != nullptr) return rt->mixer->LoadClip(name);
    if (rt != nullptr && rt->resources != nullptr)
        return std::make_shared<AudioClip>(std::string(name), LengthOf(*rt->resources, name));
    return std::make_shared<AudioClip>(std::string(name), DefaultLength);
}

}  // namespace Engine
