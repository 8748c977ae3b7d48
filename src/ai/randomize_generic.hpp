#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace ReviVar::Extensions {

class RandomizeGeneric {
  public:
    // An element of the list other than `current`, uniform over the other entries. One draw
    // among the entries that differ, rather than drawing again on a hit: a list whose entries
    // all equal `current` would otherwise draw for ever. Such a list gives `current` back, with
    // an error, as a list of at most one element does without one.
    template <class T>
    static T RandomizeNextListElement(const T& currentElement, const std::vector<T>& listElements) {
        if (listElements.size() <= 1) {
            return currentElement;
        }
        int others = 0;
        for (const T& element : listElements) {
            others += element == currentElement ? 0 : 1;
        }
        if (others == 0) {
            engine::Log::error("every entry of the list is the current one: nothing else to pick");
            return currentElement;
        }
        int pick = engine::Random::range(0, others);
        for (const T& element : listElements) {
            if (element == currentElement) {
                continue;
            }
            if (pick-- == 0) {
                return element;
            }
        }
        return currentElement;
    }
};

}  // namespace ReviVar::Extensions
