/*
 * Builds the two animator controllers as JSON: the full body's, with a locomotion layer and a
 * masked casting layer, and the first-person hands', with a single layer. Small helpers make the
 * parameters, conditions, transitions and states. The cast and emote builders on top of them run
 * for both controllers, so parameter and state names agree while the clips differ. Assigning a
 * named Json copies it, so a list of transitions has to be complete before it is stored in its
 * state, and a state before it is pushed.
 */
#include "content.hpp"

namespace animation_tool {

namespace {

Json parameter(const std::string& name, const std::string& type) {
    Json entry;
    entry["name"] = name;
    entry["type"] = type;
    return entry;
}

// Keeps the argument's own type, so 1.0 is written as a JSON float, 0 as an integer and true as a
// boolean. The two-argument form writes no "default" key.
template <class T>
Json parameter(const std::string& name, const std::string& type, T value) {
    Json entry = parameter(name, type);
    entry["default"] = value;
    return entry;
}

// The threshold goes into the file only for comparing modes such as "equals"; with "if" and
// "ifNot" it is dropped.
Json condition(const std::string& name, const std::string& mode, double threshold = 0) {
    Json entry;
    entry["parameter"] = name;
    entry["mode"] = mode;
    if (mode != "if" && mode != "ifNot") {
        entry["threshold"] = threshold;
    }
    return entry;
}

Json transition(const std::string& to, Json conditions, double duration) {
    Json entry;
    entry["to"] = to;
    entry["conditions"] = std::move(conditions);
    entry["duration"] = duration;
    return entry;
}

// Writes no conditions: the exit time alone ends the state. Emotes use 0.95 and the hit reaction
// 1.0.
Json exitTransition(const std::string& to, double exitTime, double duration) {
    Json entry;
    entry["to"] = to;
    entry["hasExitTime"] = true;
    entry["exitTime"] = exitTime;
    entry["duration"] = duration;
    return entry;
}

// Name and clip are separate so that a hands state can carry the body state's name and still play
// another clip.
Json clipState(const std::string& name, const std::string& clip) {
    Json state;
    state["name"] = name;
    state["clip"] = "Animations/" + clip;
    return state;
}

Json blendMotion(const std::string& clip, double x, double y) {
    Json motion;
    motion["clip"] = "Animations/" + clip;
    motion["position"] = Json::array({x, y});
    return motion;
}

// The casts, each started by its spell's bool and sped up by "AnimationTime"; the group hands
// every cast state to the game's Attack behaviour, which releases the spell. The hands play their
// own clips in states of the same names.
void addCasts(Json& states, const std::string& rest, bool hands) {
    for (const CastMove& move : castMoves()) {
        // The state is named after the body's clip for the hands too, because castTransitions()
        // targets that name in both controllers.
        Json state = clipState(move.clip, hands ? move.handsClip : move.clip);
        state["speedParameter"] = "AnimationTime";
        state["group"] = "Cast";
        // The only way out is the bool turning false; without an exit time the cast state stays
        // for as long as the game keeps the parameter set.
        state["transitions"] =
            Json::array({transition(rest, Json::array({condition(move.parameter, "ifNot")}), 0.2)});
        states.push_back(state);
    }
}

// The counterpart of addCasts(): one way into each cast state from the resting state. Starting
// from Json::array() keeps the result an array even when there are no casts.
Json castTransitions() {
    Json transitions = Json::array();
    for (const CastMove& move : castMoves()) {
        transitions.push_back(
            transition(move.clip, Json::array({condition(move.parameter, "if")}), 0.1));
    }
    return transitions;
}

// The group's name has to equal the "group" that addCasts() writes into its states. The result is
// an array because a layer's "groups" is a list.
Json castGroup() {
    Json group;
    group["name"] = "Cast";
    Json behaviour;
    behaviour["type"] = "Attack";
    group["behaviours"] = Json::array({behaviour});
    return Json::array({group});
}

// Fills two lists at once: the emote states, and the transitions that lead to them from the
// resting state. The caller must store `fromRest` in that state after this call, or the emotes
// cannot be reached.
void addEmotes(Json& states, Json& fromRest, const std::string& rest, bool hands) {
    for (std::size_t i = 0; i < emotes().size(); ++i) {
        const std::string& clip = emotes()[i].clip;
        Json state = clipState(clip, hands ? emotes()[i].handsClip : clip);
        state["transitions"] = Json::array({exitTransition(rest, 0.95, 0.25)});
        states.push_back(state);
        // The number is the index plus one, so emotes()[0] starts at "Random" = 1 and emotes()[2]
        // at 3. The parameter's default of 0 matches no emote.
        fromRest.push_back(transition(
            clip, Json::array({condition("Random", "equals", static_cast<double>(i + 1))}), 0.2));
    }
}

// Appends the parameters both controllers share to the caller's list. "AnimationTime" starts at
// 1.0 because the cast states take their speed from it.
Json castParameters(Json parameters) {
    parameters.push_back(parameter("AnimationTime", "float", 1.0));
    for (const CastMove& move : castMoves()) {
        parameters.push_back(parameter(move.parameter, "bool"));
    }
    parameters.push_back(parameter("Random", "int", 0));
    return parameters;
}

}  // namespace

Json characterController() {
    Json controller;
    controller["type"] = "AnimatorController";
    // "OnGround" starts as true; otherwise the default state "Grounded" would meet its condition
    // for "Airborne" at once.
    Json parameters = Json::array({parameter("Forward", "float"), parameter("Turn", "float"),
                                   parameter("Jump", "float"), parameter("JumpLeg", "float"),
                                   parameter("OnGround", "bool", true)});
    parameters = castParameters(parameters);
    parameters.push_back(parameter("Damage", "trigger"));
    parameters.push_back(parameter("Dead", "trigger"));
    // Set by a strafing bot, whose "Turn" then carries the sideways amount.
    parameters.push_back(parameter("Strafed", "bool"));
    controller["parameters"] = parameters;

    Json base;
    base["name"] = "Base";
    base["defaultState"] = "Grounded";
    Json states = Json::array();

    // Locomotion: x is "Turn" (or, while strafing, the sideways amount), y is "Forward".
    Json grounded;
    grounded["name"] = "Grounded";
    grounded["blend"]["x"] = "Turn";
    grounded["blend"]["y"] = "Forward";
    grounded["blend"]["motions"] = Json::array(
        {blendMotion("Idle", 0, 0), blendMotion("Walk", 0, 0.5), blendMotion("Run", 0, 1),
         blendMotion("StrafeLeft", -1, 0), blendMotion("StrafeRight", 1, 0),
         blendMotion("RunLeft", -1, 1), blendMotion("RunRight", 1, 1)});
    // Kept apart from the state for now, since addEmotes() still appends to this list.
    Json fromGrounded =
        Json::array({transition("Airborne", Json::array({condition("OnGround", "ifNot")}), 0.1),
                     transition("Damage", Json::array({condition("Damage", "if")}), 0.05)});

    // In the air: x is the vertical speed ("Jump"), y the leading leg ("JumpLeg").
    Json airborne;
    airborne["name"] = "Airborne";
    airborne["blend"]["x"] = "Jump";
    airborne["blend"]["y"] = "JumpLeg";
    airborne["blend"]["motions"] =
        Json::array({blendMotion("JumpRiseLeft", 9, -1), blendMotion("JumpRiseRight", 9, 1),
                     blendMotion("FallLeft", -9, -1), blendMotion("FallRight", -9, 1)});
    airborne["transitions"] =
        Json::array({transition("Grounded", Json::array({condition("OnGround", "if")}), 0.1),
                     transition("Damage", Json::array({condition("Damage", "if")}), 0.05)});

    // Hit reactions and emotes start from the ground only, so nothing wakes the dead.
    Json hit = clipState("Damage", "Damage");
    // Leads back to "Grounded" even when the hit came in the air; there "OnGround" is still false,
    // so the next transition goes on to "Airborne".
    hit["transitions"] = Json::array({exitTransition("Grounded", 1.0, 0.15)});
    Json dead = clipState("Dead", "Dead");

    // This local hides the emotes() function for the rest of the body.
    Json emotes = Json::array();
    addEmotes(emotes, fromGrounded, "Grounded", false);
    // A hit or losing the ground breaks an emote off; with the exit transition from addEmotes()
    // alone it would play on to 0.95 first.
    for (Json& emote : emotes) {
        emote["transitions"].push_back(
            transition("Damage", Json::array({condition("Damage", "if")}), 0.05));
        emote["transitions"].push_back(
            transition("Airborne", Json::array({condition("OnGround", "ifNot")}), 0.1));
    }
    grounded["transitions"] = fromGrounded;
    states.push_back(grounded);
    states.push_back(airborne);
    states.push_back(hit);
    states.push_back(dead);
    for (Json& emote : emotes) {
        states.push_back(emote);
    }
    base["states"] = states;
    // Belongs to the layer rather than to one state, so death needs no entry in each state's own
    // list. "Dead" itself has no transitions out.
    base["anyState"] =
        Json::array({transition("Dead", Json::array({condition("Dead", "if")}), 0.1)});

    // Casting uses the arms and the upper body while the legs keep walking.
    Json upper;
    upper["name"] = "UpperBody";
    upper["weight"] = 1.0;
    // Lists the bones from the spine up to the hands. Hips and legs are left out, which keeps them
    // with the base layer during a cast.
    upper["mask"] = Json::array({"Spine", "Chest", "Neck", "Head", "LeftShoulder", "LeftUpperArm",
                                 "LeftLowerArm", "LeftHand", "RightShoulder", "RightUpperArm",
                                 "RightLowerArm", "RightHand"});
    upper["defaultState"] = "Empty";
    upper["groups"] = castGroup();
    Json upperStates = Json::array();
    Json empty;
    empty["name"] = "Empty";
    empty["transitions"] = castTransitions();
    upperStates.push_back(empty);
    addCasts(upperStates, "Empty", false);
    upper["states"] = upperStates;

    controller["layers"] = Json::array({base, upper});
    return controller;
}

// Has no locomotion, hits or death. Its parameters are a subset of the character's under the same
// names, so the same values can drive both.
Json handsController() {
    Json controller;
    controller["type"] = "AnimatorController";
    controller["parameters"] = castParameters(Json::array());

    Json base;
    base["name"] = "Base";
    base["defaultState"] = "Idle";
    base["groups"] = castGroup();
    Json states = Json::array();
    Json idle = clipState("Idle", "HandsIdle");
    Json fromIdle = castTransitions();
    Json emotes = Json::array();
    // Has to come before `fromIdle` is stored in the idle state, as it adds the emote transitions
    // to that list.
    addEmotes(emotes, fromIdle, "Idle", true);
    idle["transitions"] = fromIdle;
    states.push_back(idle);
    addCasts(states, "Idle", true);
    for (Json& emote : emotes) {
        states.push_back(emote);
    }
    base["states"] = states;
    controller["layers"] = Json::array({base});
    return controller;
}

}  // namespace animation_tool
