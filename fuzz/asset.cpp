// Every asset type the registry knows: the rest after the first byte is the asset file, loaded as
// the type its "type" names, or else as the type the first byte picks (its place among the sorted
// type names, wrapping). What loads is then used the way the engine uses it: clips sampled,
// controllers played, rigs built, meshes skinned.
#include <cmath>
#include <cstdlib>

#include "engine/animation/animation_clip.hpp"
#include "engine/animation/animator.hpp"
#include "engine/animation/animator_controller.hpp"
#include "engine/animation/avatar.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/image_mesh.hpp"
#include "engine/ui/rect_transform.hpp"
#include "harness.hpp"

namespace {

// The casts are unchecked, so kind must be the very name the asset was loaded under; the entry
// function passes one string to both. A kind with no branch here is loaded and not used further.
void play(const std::shared_ptr<void>& asset, const std::string& kind, engine::Runtime& runtime) {
    if (kind == "AnimationClip") {
        const auto& clip = *std::static_pointer_cast<const engine::AnimationClip>(asset);
        // Before the start, both ends, inside, past the second loop, and a time far out of range:
        // 1e300 fits a double but not a float, whose limit is about 3.4e38, while the clip time is
        // kept as a float.
        for (double normalized : {-1.5, 0.0, 0.3, 1.0, 2.7, 1e300}) {
            const float time = clip.clipTime(normalized);
            for (const engine::BoneCurve& curve : clip.curves) {
                (void)curve.samplePosition(time);
                (void)curve.sampleRotation(time);
                (void)curve.sampleScale(time);
            }
            // The index is passed on unchecked, so the four root calls also get whatever rootCurve
            // returns for a clip without a root.
            const int root = clip.rootCurve();
            (void)clip.rootOffset(root, normalized);
            (void)clip.rootTurn(root, normalized);
            (void)clip.pinnedRootPosition(root, time);
            (void)clip.pinnedRootRotation(root, time);
        }
    } else if (kind == "AnimatorController") {
        auto controller = std::static_pointer_cast<const engine::AnimatorController>(asset);
        engine::SceneObject& object = runtime.createObject("Character");
        runtime.createObject("Hips", &object);
        engine::Animator& animator = object.addComponent<engine::Animator>();
        animator.setController(controller);
        // Four steps of 0.25 make one second of play. Parameters are set before each step so that
        // the step sees them, and they change between steps to open different transitions: floats
        // go 0, 0.7, 1.4, 2.1, ints 0 to 3, bools false, true, false, true, and triggers are set
        // anew each time.
        for (int frame = 0; frame < 4; ++frame) {
            for (const engine::AnimatorParameter& parameter : controller->parameters) {
                switch (parameter.type) {
                    case engine::AnimatorParameterType::Float:
                        animator.setFloat(parameter.name, frame * 0.7f);
                        break;
                    case engine::AnimatorParameterType::Int:
                        animator.setInt(parameter.name, frame);
                        break;
                    case engine::AnimatorParameterType::Bool:
                        animator.setBool(parameter.name, frame % 2 == 1);
                        break;
                    case engine::AnimatorParameterType::Trigger:
                        animator.setTrigger(parameter.name);
                        break;
                }
            }
            runtime.frame(0.25f);
        }
    } else if (kind == "Avatar") {
        const auto& rig = *std::static_pointer_cast<const engine::Avatar>(asset);
        (void)rig.restPoseMatrices();
        rig.buildSkeleton(runtime.createObject("Rig"));
    } else if (kind == "Mesh") {
        auto mesh = std::static_pointer_cast<const engine::Mesh>(asset);
        engine::SceneObject& object = runtime.createObject("Skin");
        auto& renderer = object.addComponent<engine::SkinnedMeshRenderer>();
        renderer.setSharedMesh(engine::AssetRef<const engine::Mesh>("Fuzz/Input", mesh));
        std::vector<engine::Ref<engine::SceneObject>> bones;
        // One object per name, in the mesh's order, so bones[i] stands for boneNames[i]. A
        // repeated name still gets its own object, which keeps the two lists the same length. The
        // bones are all direct children of the skin, with no hierarchy among them.
        for (std::size_t i = 0; i < mesh->boneNames.size(); ++i) {
            bones.emplace_back(&runtime.createObject(mesh->boneNames[i], &object));
        }
        renderer.setBones(bones);
        // The skinned result goes into a separate mesh, since the loaded one is shared and const.
        engine::Mesh skinned;
        renderer.bakeMesh(skinned);
    } else if (kind == "Sprite") {
        // Drawn sliced and filled at sizes down to nothing, whatever texture size loads.
        auto sprite = std::static_pointer_cast<const engine::Sprite>(asset);
        engine::SceneObject& canvas = runtime.createObject("Canvas");
        canvas.addComponent<engine::RectTransform>();
        canvas.addComponent<engine::Canvas>();
        engine::SceneObject& object = runtime.createObject("Image", &canvas);
        auto& rect = object.addComponent<engine::RectTransform>();
        auto& image = object.addComponent<engine::Image>();
        image.setSprite(engine::AssetRef<const engine::Sprite>("Fuzz/Input", sprite));
        // Wide and low, then only 3 units across, where wide side borders cannot fit, then empty,
        // where dividing by the size would give infinity or NaN.
        for (engine::Vector2 size :
             {engine::Vector2{300, 40}, engine::Vector2{3, 500}, engine::Vector2{0, 0}}) {
            rect.setSizeDelta(size);
            for (auto type : {engine::Image::Type::Sliced, engine::Image::Type::Filled}) {
                image.setType(type);
                image.setFillAmount(0.6f);
                // The first texture size is the default vector, the second an ordinary 64 by 32.
                // With three rects and two image types that makes twelve meshes for each sprite.
                for (engine::Vector2 texture : {engine::Vector2{}, engine::Vector2{64, 32}}) {
                    for (const engine::ImageVertex& v : engine::imageTriangles(image, texture)) {
                        // A NaN or infinite vertex would not crash by itself, so it is turned into
                        // an abort that the fuzzer can see.
                        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) ||
                            !std::isfinite(v.uv.x) || !std::isfinite(v.uv.y)) {
                            std::abort();
                        }
                    }
                }
            }
        }
    }
}

// The type the file names, so a regression case keeps exercising its own type when others are
// registered; failing that, the first byte's pick.
std::string kindOf(const std::uint8_t* data, std::size_t size) {
    // Needs at least one byte: with size 0 the subtraction would wrap to a huge length. The entry
    // function returns early on empty input for this reason.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (engine::Result<nlohmann::json> json = engine::parseJsonText(text); json) {
        // On JSON that is not an object find gives end, and the tests run left to right, so the
        // string test never touches an end iterator. A name the registry does not know falls
        // through to the first byte.
        if (auto named = json->find("type");
            json->is_object() && named != json->end() && named->is_string() &&
            engine::TypeRegistry::global().findAsset(named->get<std::string>())) {
            return named->get<std::string>();
        }
    }
    // Taken once, on the first call that gets this far, and kept for the process. The harness must
    // have registered the game's types by then, or they would be missing for good.
    static const std::vector<std::string> kinds = engine::TypeRegistry::global().assetNames();
    // With 10 kinds, byte 23 picks index 3. The seed corpus writes the index in this same list as
    // its first byte.
    return kinds[data[0] % kinds.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Comes before kindOf because creating the harness is what registers the game's types.
    const arena::fuzz::Harness& harness = arena::fuzz::Harness::get();
    const std::string kind = kindOf(data, size);
    // Not null: kindOf returns either a name it has just found in the registry or one from the
    // registry's own list.
    const engine::AssetType* type = engine::TypeRegistry::global().findAsset(kind);
    // The file must be in place before loadAsset reads it. The picking byte is left out, so the
    // loader sees the same text as kindOf.
    harness.write("resources/Fuzz/Input.json", data + 1, size - 1);
    // Locals are destroyed in reverse order: the asset handle goes first, then the resources, the
    // runtime they refer to, and last this capture, so messages logged during teardown are caught
    // as well.
    engine::ScopedLogCapture quiet;
    engine::Runtime runtime;
    engine::Resources resources(runtime, harness.root());
    engine::Result<std::shared_ptr<void>> asset =
        resources.loadAsset("Fuzz/Input", type->type, nullptr);
    if (!asset) {
        return 0;  // refused with its error, as the logged loaders report it
    }
    play(*asset, kind, runtime);
    return 0;
}
