#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/class_state.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/type_name.hpp"

namespace ReviVar::Extensions {

// The base of components of which one lives for the whole process. The first one created keeps
// itself and survives scene loads; a later one takes its whole object with it. Instance finds
// or makes one on demand, on an object named after the type.
template <class T>
class GenericSingletonClass : public engine::Component {
  public:
    static T* Instance() {
        if (T* kept = instance().get()) {
            return kept;
        }
        if (!engine::Runtime::exists()) {
            return nullptr;
        }
        engine::Runtime& runtime = engine::Runtime::current();
        if (T* found = runtime.findObjectOfType<T>()) {
            instance() = found;
            return found;
        }
        engine::SceneObject& made = runtime.createObject(ownName());
        made.addComponent<T>();  // its creation registers it
        return instance().get();
    }

  protected:
    GenericSingletonClass() = default;

    void onCreated() override {
        engine::ClassState::add(&GenericSingletonClass::reset);
        T* self = static_cast<T*>(this);
        if (T* kept = instance().get(); kept && kept != self) {
            engine::Runtime::current().destroy(object());
            return;
        }
        instance() = self;
        engine::Runtime::current().keepAcrossLoads(object());
    }

  private:
    static engine::Ref<T>& instance() {
        static engine::Ref<T> kept;
        return kept;
    }
    static void reset() { instance().reset(); }
    static std::string ownName() {
        const std::string full = engine::typeName(typeid(T));
        const auto colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }
};

}  // namespace ReviVar::Extensions
