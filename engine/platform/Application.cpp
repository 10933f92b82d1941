/*
 * Records and logs each requested address, opening nothing itself and always reporting success.
 */
#include "engine/platform/Application.h"

#include "engine/core/Log.h"

namespace Engine {

bool Application::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    Log::Info("open address " + url);
    return true;
}

}  // namespace Engine
