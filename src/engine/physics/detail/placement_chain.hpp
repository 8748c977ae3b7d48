#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {
class SceneObject;
}

namespace engine::detail {

// The local placements from an object up its parents to a stop object (excluded; null for the
// root), as last handed to Bullet. When an object's transform reports a change, comparing these
// with the objects tells what moved, what was rescaled and what was re-parented, and leaves out
// changes above the stop and values merely set again.
class PlacementChain {
  public:
    enum Change : std::uint8_t { NONE = 0, MOVED = 1, SCALED = 2, REPARENTED = 4 };

    void capture(const SceneObject& start, const SceneObject* stop);
    // Only the start object's own placement, after the physics system has moved it itself.
    void recaptureStart(const SceneObject& start);
    std::uint8_t compare(const SceneObject& start, const SceneObject* stop) const;
    // Objects from the start up to the stop, as last captured.
    std::size_t depth() const { return count_; }

  private:
    struct Link {
        const SceneObject* object = nullptr;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    const Link& link(std::size_t index) const { return index == 0 ? first_ : rest_[index - 1]; }

    // Most objects are roots or near them: the first link is kept inline, as every step reads it.
    Link first_;
    std::vector<Link> rest_;
    std::size_t count_ = 0;
};

}  // namespace engine::detail
