/*
 * Remembers the local placements of an object and its parents up to a stop, and later reports what
 * differs. A capture stores one link for each object walked; a comparison walks the parents the
 * same way, so it needs the start and stop the capture had. Comparing stores nothing: until the
 * chain is captured again, the same difference is reported again.
 */
#include "engine/physics/detail/placement_chain.hpp"

#include "engine/core/scene_object.hpp"

namespace engine::detail {

void PlacementChain::capture(const SceneObject& start, const SceneObject* stop) {
    rest_.clear();
    count_ = 0;
    for (const SceneObject* object = &start; object && object != stop; object = object->parent()) {
        const Transform& transform = object->transform();
        const Link captured{object, transform.localPosition(), transform.localRotation(),
                            transform.localScale()};
        if (count_ == 0) {
            first_ = captured;
        } else {
            rest_.push_back(captured);
        }
        ++count_;
    }
}

void PlacementChain::recaptureStart(const SceneObject& start) {
    if (count_ > 0 && first_.object == &start) {
        first_.position = start.transform().localPosition();
        first_.rotation = start.transform().localRotation();
    }
}

std::uint8_t PlacementChain::compare(const SceneObject& start, const SceneObject* stop) const {
    std::uint8_t change = NONE;
    std::size_t index = 0;
    const SceneObject* object = &start;
    for (; object && object != stop; object = object->parent(), ++index) {
        if (index >= count_ || link(index).object != object) {
            return REPARENTED;
        }
        const Link& known = link(index);
        const Transform& transform = object->transform();
        if (!(known.position == transform.localPosition()) ||
            !(known.rotation == transform.localRotation())) {
            change |= MOVED;
        }
        if (!(known.scale == transform.localScale())) {
            change |= MOVED | SCALED;
        }
    }
    // The walk may also end too soon, with two objects against three captured links, or reach the
    // root without meeting the stop.
    if (index != count_ || object != stop) {
        return REPARENTED;
    }
    return change;
}

}  // namespace engine::detail
