// World matrices of a 21-bone rig six bones deep, read once per bone as skinning does, against
// reading the same matrices from a plain array. Reads must not allocate.
#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

#include "allocation_counter.hpp"
#include "engine/core/runtime.hpp"

namespace {

// Parent of each bone (-1 for the hips): spine, chest, neck and head; two arms from the chest;
// two legs from the hips down to the toe ends, the deepest bones, six levels down.
constexpr int PARENTS[] = {
    -1,                  // 0 hips
    0,  1,  2,  3,       // 1 spine, 2 chest, 3 neck, 4 head
    2,  5,  6,           // 5 shoulder, 6 upper arm, 7 hand (left)
    2,  8,  9,           // 8 shoulder, 9 upper arm, 10 hand (right)
    0,  11, 12, 13, 14,  // 11 thigh, 12 shin, 13 foot, 14 toe, 15 toe end (left)
    0,  16, 17, 18, 19,  // 16 thigh, 17 shin, 18 foot, 19 toe, 20 toe end (right)
};
constexpr int BONES = static_cast<int>(std::size(PARENTS));
static_assert(BONES == 21);

struct Rig {
    engine::Runtime runtime;
    std::vector<engine::Transform*> bones;

    Rig() {
        engine::Scene& scene = runtime.createScene("bench");
        for (int i = 0; i < BONES; ++i) {
            engine::SceneObject* parent =
                PARENTS[i] < 0 ? nullptr : &bones[static_cast<std::size_t>(PARENTS[i])]->object();
            engine::Transform& bone = scene.createObject("bone", parent).transform();
            const float f = static_cast<float>(i);
            bone.setLocalPosition({0.1f * f, 0.2f, 0.05f});
            bone.setLocalRotation(engine::Quaternion::euler(5.0f * f, 3.0f * f, f));
            bones.push_back(&bone);
        }
    }
};

// The floor: the same 21 matrices copied out of an array.
void BM_StoredMatrixRead(benchmark::State& state) {
    Rig rig;
    std::vector<engine::Matrix4x4> stored;
    for (engine::Transform* bone : rig.bones) {
        stored.push_back(bone->localToWorldMatrix());
    }
    bench::runWithoutAllocating(state, "allocations_per_read", "reading allocated memory", [&] {
        for (const engine::Matrix4x4& matrix : stored) {
            engine::Matrix4x4 read = matrix;
            benchmark::DoNotOptimize(read);
        }
    });
    state.SetItemsProcessed(state.iterations() * BONES);
}
BENCHMARK(BM_StoredMatrixRead);

// Nothing moved since the last read: every bone's matrix comes from its cache.
void BM_WorldMatrixRead(benchmark::State& state) {
    Rig rig;
    bench::runWithoutAllocating(state, "allocations_per_read", "reading allocated memory", [&] {
        for (const engine::Transform* bone : rig.bones) {
            engine::Matrix4x4 read = bone->localToWorldMatrix();
            benchmark::DoNotOptimize(read);
        }
    });
    state.SetItemsProcessed(state.iterations() * BONES);
}
BENCHMARK(BM_WorldMatrixRead);

// The hips move before each read, so every bone's matrix is recomputed once.
void BM_WorldMatrixReadRootMoved(benchmark::State& state) {
    Rig rig;
    float x = 0.0f;
    bench::runWithoutAllocating(state, "allocations_per_read", "reading allocated memory", [&] {
        x += 0.001f;
        rig.bones.front()->setLocalPosition({x, 1.0f, 0.0f});
        for (const engine::Transform* bone : rig.bones) {
            engine::Matrix4x4 read = bone->localToWorldMatrix();
            benchmark::DoNotOptimize(read);
        }
    });
    state.SetItemsProcessed(state.iterations() * BONES);
}
BENCHMARK(BM_WorldMatrixReadRootMoved);

}  // namespace

BENCHMARK_MAIN();
