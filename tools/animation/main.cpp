// Generates the characters' animation content: the humanoid rig, a full-body and a first-person
// hands mesh for each look with the bands a team colours, ready-bound skin templates, the clips and
// the animator controllers.
//     generate_animation_content <resources folder>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "content.hpp"

namespace {

using animation_tool::Json;

// Bones are referred to by name, which works because skeletonObject() gives each bone its name as
// id. The order of `bones` must be the one the mesh was built with, since the mesh's weights are
// indices into it.
Json meshObject(const std::string& name, const std::string& mesh,
                const std::vector<std::string>& bones) {
    Json renderer;
    renderer["type"] = "SkinnedMeshRenderer";
    Json references = Json::array();
    for (const std::string& bone : bones) {
        references.push_back(Json{{"ref", bone}});
    }
    renderer["fields"]["mesh"] = mesh;
    renderer["fields"]["bones"] = references;
    // The hands' bone list has no "Hips", but the reference still resolves: the template holds the
    // whole skeleton, rooted there.
    renderer["fields"]["rootBone"] = Json{{"ref", "Hips"}};
    Json object;
    object["name"] = name;
    object["components"] = Json::array({renderer});
    return object;
}

// A template root holding a skeleton and skinned meshes bound to it by reference: the look's
// mesh first, then its team band (an object named "TeamBand").
Json skinnedObject(const std::string& name, const std::string& meshName, const std::string& mesh,
                   const std::string& band, const std::vector<std::string>& bones,
                   Json extraComponents = Json::array()) {
    Json root;
    root["name"] = name;
    // A skin template passes no extra components, and then the key is left out instead of being
    // written as an empty list.
    if (!extraComponents.empty()) {
        root["components"] = extraComponents;
    }
    root["children"] =
        Json::array({animation_tool::skeletonObject(), meshObject(meshName, mesh, bones),
                     meshObject("TeamBand", band, bones)});
    return Json{{"object", root}};
}

// Returns a list, ready to be passed as skinnedObject()'s extra components. The avatar path must
// stay equal to the one main() writes the rig asset to.
Json animator(const std::string& controller) {
    Json component;
    component["type"] = "Animator";
    component["fields"]["controller"] = controller;
    component["fields"]["avatar"] = "Characters/Rig";
    return Json::array({component});
}

}  // namespace

// Exits with 2 for wrong usage, 1 when generating or writing fails, and 0 on success. Files
// written before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <content/resources folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    try {
        using namespace animation_tool;
        std::uintmax_t total = 0;
        // Takes a path without extension, the same form the templates use to refer to meshes and
        // controllers. The size is read back from the finished file, and an error there ends the
        // run like a failed write.
        const auto write = [&](const std::string& path, const Json& json) {
            const std::filesystem::path file = resources / (path + ".json");
            writeFile(file, json);
            total += std::filesystem::file_size(file);
        };

        write("Characters/Rig", avatarAsset());
        write("Characters/Skeleton", Json{{"object", skeletonObject()}});
        // For the look "Ember" this gives Characters/Ember/Body, Hands, Band, HandsBand, Skin and
        // HandsSkin. The two skins have no animator, unlike the models below.
        for (const Look& look : looks()) {
            const std::string folder = "Characters/" + look.name + "/";
            write(folder + "Body", bodyMesh(look));
            write(folder + "Hands", handsMesh(look));
            write(folder + "Band", bandMesh(look));
            write(folder + "HandsBand", handsBandMesh(look));
            write(folder + "Skin",
                  skinnedObject("Skin", "Body", folder + "Body", folder + "Band", bodyBones()));
            write(folder + "HandsSkin", skinnedObject("HandsSkin", "Hands", folder + "Hands",
                                                      folder + "HandsBand", handsBones()));
        }
        // The first entry of looks() dresses the two models, so reordering that list changes their
        // appearance. The list must not be empty.
        const std::string firstLook = "Characters/" + looks().front().name + "/";
        write("Characters/Model",
              skinnedObject("Model", "Body", firstLook + "Body", firstLook + "Band", bodyBones(),
                            animator("Animators/Character")));
        write("Characters/HandsModel",
              skinnedObject("HandsModel", "Hands", firstLook + "Hands", firstLook + "HandsBand",
                            handsBones(), animator("Animators/Hands")));
        for (const NamedFile& clip : clips()) {
            write(clip.path, clip.json);
        }
        write("Animators/Character", characterController());
        write("Animators/Hands", handsController());
        // %ju is the format for std::uintmax_t, the type of `total`.
        std::printf("wrote %ju bytes of animation content to %s\n", total,
                    resources.string().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_animation_content: %s\n", error.what());
        return 1;
    }
    return 0;
}
