#pragma once

#include <functional>

namespace ReviVar::UserInterfaceManager::Extenstions::Animations {

// A window's open and close animation, looked up by the window on its own object. The close
// animation must run handlerClose once it has finished.
class IAnimationWindow {
  public:
    virtual ~IAnimationWindow() = default;
    virtual void OnOpenWindowAnim() = 0;
    virtual void OnCloseWindowAnim(std::function<void()> handlerClose) = 0;
};

}  // namespace ReviVar::UserInterfaceManager::Extenstions::Animations
