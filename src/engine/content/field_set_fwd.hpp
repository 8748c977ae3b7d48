#pragma once

// For headers that declare `static void describe(FieldSetBuilder<T>&)` without needing the
// registry itself.
namespace engine {

template <class Owner>
class FieldSetBuilder;

}  // namespace engine
