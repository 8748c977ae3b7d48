#pragma once

#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"
#include "json_writer.hpp"

// The pieces of the characters' animation content, each written by its own file.
namespace animation_tool {

// The humanoid rig: bones with their rest offsets from their parents. Every rest rotation is the
// identity, so the rest pose is the pose of the model files: standing, arms hanging down.
struct RigBone {
    std::string name;
    std::string parent;
    engine::Vector3 offset;
};
const std::vector<RigBone>& rig();
int rigIndex(const std::string& name);
// Rest position in the model's space (the animated object's space).
engine::Vector3 restPosition(const std::string& name);

Json avatarAsset();
// The bone objects as a template object tree rooted at the hips, each with its name as id.
Json skeletonObject();

// One character look: colours and proportions of the same rig.
struct Look {
    std::string name;
    engine::Color skin;
    engine::Color top;
    engine::Color bottom;
    engine::Color boots;
    engine::Color accent;
    float girth = 1.0f;
    int sides = 8;
    enum class Head { Box, Round } head = Head::Box;
    enum class Headgear { Helmet, PointedHat, Hood, Circlet } headgear = Headgear::Helmet;
    bool shoulderPads = false;
};
const std::vector<Look>& looks();
const std::vector<std::string>& bodyBones();
const std::vector<std::string>& handsBones();
Json bodyMesh(const Look& look);
Json handsMesh(const Look& look);
// White bands over the same look's body and hands, for the renderer to tint in the team's colour:
// round the chest and the upper arms, and round the wrists.
Json bandMesh(const Look& look);
Json handsBandMesh(const Look& look);

struct NamedFile {
    std::string path;  // below the resources folder, without extension
    Json json;
};
std::vector<NamedFile> clips();

Json characterController();
Json handsController();

// Spell casts: the bool parameter that starts each, the body's clip (which names the state) and
// the first-person hands' clip.
struct CastMove {
    std::string parameter;
    std::string clip;
    std::string handsClip;
};
const std::vector<CastMove>& castMoves();
// Emotes, selected by the int "Random" = index + 1: the body's clip (which names the state) and the
// hands'.
struct Emote {
    std::string clip;
    std::string handsClip;
};
const std::vector<Emote>& emotes();

}  // namespace animation_tool
