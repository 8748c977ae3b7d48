#pragma once

#include <string>

#include "engine/content/field_set_fwd.hpp"

namespace ReviVar::Engines::RizaDed {

// A spell as a character configuration lists it. Only the identifier is here so far; the spells'
// numbers and visuals come with casting.
class SpellConfig {
  public:
    std::string id;

    const std::string& Id() const { return id; }

    static void describe(engine::FieldSetBuilder<SpellConfig>& type);
};

}  // namespace ReviVar::Engines::RizaDed
