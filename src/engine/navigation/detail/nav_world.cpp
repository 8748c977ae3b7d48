/*
 * Runs one scene's Detour crowd over its mesh and keeps scene objects and crowd entries in step.
 * An agent enters through add(), which snaps it to the mesh and ties its slot to its crowd index;
 * from then on requestMove() decides whether the crowd steers it or holds it still. update() first
 * carries outside moves of objects into the crowd, then steps the crowd, then checks for arrival
 * and writes positions and rotations back. Both sides share the agent's travel_ record, and its
 * lastWritten position tells an outside move from the crowd's own. The path and nearest-point
 * queries use the same mesh without touching the crowd.
 */
#include "engine/navigation/detail/nav_world.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/transform.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"

namespace engine::detail {

namespace {

// Size of the corner buffers in calculatePath() and corners(); the latter closes a list cut at
// this length with the corridor's target.
constexpr int MAX_CORNERS = 64;
// Moves of the object smaller than this are the agent's own writes read back.
constexpr float MOVED_EPSILON = 1e-3f;
// A walker facing within half a degree of its motion is not turned again.
constexpr float FACING_COSINE = 0.99996f;
// Beyond this an outside move is a teleport, not a step along the corridor.
constexpr float TELEPORT_DISTANCE = 1.0f;
// The crowd approaches its target ever slower; this counts as there.
constexpr float ARRIVAL_EPSILON = 0.1f;

void toDetour(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The ranges grow with the agent: a radius of 0.5 looks for neighbours within 6 units and shortens
// its path over 15. Avoidance type 3 is the set that the constructor fills in, so the two numbers
// must change together.
dtCrowdAgentParams paramsOf(const NavMeshAgent& agent) {
    dtCrowdAgentParams params{};
    params.radius = agent.radius();
    params.height = agent.height();
    params.maxAcceleration = agent.acceleration();
    params.maxSpeed = agent.speed();
    params.collisionQueryRange = agent.radius() * 12.0f;
    params.pathOptimizationRange = agent.radius() * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 3;
    params.queryFilterType = 0;
    return params;
}

}  // namespace

// The query and the crowd keep plain pointers to the mesh, so mesh_ has to outlive both. slots_
// has one entry for each crowd index, null while that index is free.
NavWorld::NavWorld(NavMeshPtr mesh, const NavMeshBuildSettings& settings)
    : mesh_(std::move(mesh)), settings_(settings), slots_(MAX_AGENTS, nullptr) {
    query_ = dtAllocNavMeshQuery();
    query_->init(mesh_.get(), MAX_QUERY_NODES);
    crowd_ = dtAllocCrowd();
    // The largest agent radius the crowd allows for is twice the settings' radius but at least 1:
    // a radius of 0.5 gives 1, and 0.8 gives 1.6.
    crowd_->init(MAX_AGENTS, std::max(settings.agentRadius * 2.0f, 1.0f), mesh_.get());
    // High quality avoidance, as in Detour's own crowd sample.
    dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 3;
    avoidance.adaptiveDepth = 3;
    // Stored under the index that paramsOf() names as the avoidance type.
    crowd_->setObstacleAvoidanceParams(3, &avoidance);
}

// Agents may outlive the world, so their pointers to it are cleared first; otherwise their
// destructors would call remove() on a dead world. The crowd and the query go in this body, before
// the member mesh_ is released.
NavWorld::~NavWorld() {
    for (NavMeshAgent* agent : slots_) {
        if (agent) {
            agent->travel_.world = nullptr;
            agent->travel_.crowdIndex = -1;
        }
    }
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
}

int NavWorld::polygonCount() const {
    int count = 0;
    const dtNavMesh& mesh = *mesh_;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // getMaxTiles() counts tile slots, and an unused slot has no header.
        if (tile && tile->header) {
            count += tile->header->polyCount;
        }
    }
    return count;
}

bool NavWorld::nearest(Vector3 position, Vector3 halfExtents, dtPolyRef& ref,
                       Vector3& point) const {
    float center[3];
    float extents[3];
    float found[3];
    toDetour(position, center);
    toDetour(halfExtents, extents);
    ref = 0;
    // Detour reports success with a zero ref when the box holds no polygon, so both have to be
    // tested. On failure `point` keeps its old value.
    if (dtStatusFailed(query_->findNearestPoly(center, extents, &filter_, &ref, found)) || !ref) {
        return false;
    }
    point = fromDetour(found);
    return true;
}

// Half extents, so the box reaches this far to either side. A radius of 0.5 and a height of 2 give
// 2 in all directions; a radius of 1 widens it to 4 across.
Vector3 NavWorld::snapExtents() const {
    return {std::max(2.0f, settings_.agentRadius * 4.0f), settings_.agentHeight,
            std::max(2.0f, settings_.agentRadius * 4.0f)};
}

// The path is emptied and marked Invalid first, so each early return leaves no corners of an
// earlier call behind. Both ends are snapped to the mesh before planning.
bool NavWorld::calculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    path.corners.clear();
    path.status = NavMeshPathStatus::Invalid;
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    Vector3 start;
    Vector3 end;
    if (!nearest(from, snapExtents(), startRef, start) ||
        !nearest(to, snapExtents(), endRef, end)) {
        return false;
    }
    float startPos[3];
    float endPos[3];
    toDetour(start, startPos);
    toDetour(end, endPos);
    dtPolyRef polys[MAX_PATH_POLYS];
    int polyCount = 0;
    const dtStatus status = query_->findPath(startRef, endRef, startPos, endPos, &filter_, polys,
                                             &polyCount, MAX_PATH_POLYS);
    if (dtStatusFailed(status) || polyCount == 0) {
        return false;
    }
    // findPath also succeeds when it cannot reach the goal or runs out of room for polygons; in
    // both cases the last polygon is not the goal's.
    const bool partial = polys[polyCount - 1] != endRef;
    if (partial) {
        float closest[3];
        // The goal lies outside the polygons found, so the end is moved to the point of the last
        // polygon nearest to it.
        query_->closestPointOnPoly(polys[polyCount - 1], endPos, closest, nullptr);
        dtVcopy(endPos, closest);
    }
    float straight[MAX_CORNERS * 3];
    int cornerCount = 0;
    query_->findStraightPath(startPos, endPos, polys, polyCount, straight, nullptr, nullptr,
                             &cornerCount, MAX_CORNERS);
    path.corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) {
        path.corners.push_back(fromDetour(straight + i * 3));
    }
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

// Returns false, with the agent's travel state untouched, when no mesh point is near or the crowd
// has no free entry.
bool NavWorld::add(NavMeshAgent& agent) {
    const Vector3 at = agent.transform().position();
    dtPolyRef ref = 0;
    Vector3 point;
    if (!nearest(at, snapExtents(), ref, point)) {
        return false;
    }
    float pos[3];
    toDetour(point, pos);
    const dtCrowdAgentParams params = paramsOf(agent);
    const int index = crowd_->addAgent(pos, &params);
    if (index < 0) {
        return false;
    }
    slots_[static_cast<std::size_t>(index)] = &agent;
    agent.travel_.world = this;
    agent.travel_.crowdIndex = index;
    // This is the object's own position, not the snapped point. With the object 0.5 above the
    // mesh, storing the snapped point would make the next update() take that gap for an outside
    // move.
    agent.travel_.lastWritten = at;
    agent.travel_.arrived = false;
    agent.travel_.following = false;
    // A destination survives a disable, so an agent that joins again resumes its walk.
    if (agent.travel_.hasDestination) {
        requestMove(agent);
    }
    return true;
}

void NavWorld::remove(NavMeshAgent& agent) {
    // Does nothing for an agent of another world or of none. The destination is kept for a later
    // add().
    if (agent.travel_.world != this || agent.travel_.crowdIndex < 0) {
        return;
    }
    crowd_->removeAgent(agent.travel_.crowdIndex);
    slots_[static_cast<std::size_t>(agent.travel_.crowdIndex)] = nullptr;
    agent.travel_.world = nullptr;
    agent.travel_.crowdIndex = -1;
}

std::vector<NavMeshAgent*> NavWorld::agents() const {
    std::vector<NavMeshAgent*> found;
    for (NavMeshAgent* agent : slots_) {
        if (agent) {
            found.push_back(agent);
        }
    }
    return found;
}

void NavWorld::updateParameters(const NavMeshAgent& agent) {
    const dtCrowdAgentParams params = paramsOf(agent);
    crowd_->updateAgentParameters(agent.travel_.crowdIndex, &params);
}

// Brings the crowd in line with hasDestination and isStopped_, so callers set those first. Arrival
// is always cleared; `following` ends up true just when there is a destination and the agent is
// not stopped.
void NavWorld::requestMove(NavMeshAgent& agent) {
    agent.travel_.arrived = false;
    if (agent.travel_.hasDestination && !agent.isStopped_) {
        float target[3];
        toDetour(agent.travel_.destination, target);
        // This only files the request; the crowd plans during its update, and until then the
        // target state is not yet valid.
        crowd_->requestMoveTarget(agent.travel_.crowdIndex, agent.travel_.destinationRef, target);
        agent.travel_.following = true;
    } else {
        if (agent.travel_.hasDestination) {
            const dtCrowdAgent& crowdAgent = *crowd_->getAgent(agent.travel_.crowdIndex);
            // Read before the velocity request below, which replaces the target state. Without a
            // valid plan the destination itself stands in as the path's end.
            agent.travel_.pathEnd = crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID
                                        ? fromDetour(crowdAgent.corridor.getTarget())
                                        : agent.travel_.destination;
        }
        const float zero[3] = {0, 0, 0};
        // A wanted velocity of zero lets the agent brake within its acceleration instead of
        // freezing on the spot.
        crowd_->requestMoveVelocity(agent.travel_.crowdIndex, zero);
        agent.travel_.following = false;
    }
}

// Puts the crowd entry on a new spot and drops what belonged to the old one: corridor, boundary,
// neighbours, corners and velocities. The target request is left alone, so callers follow up with
// requestMove() to plan from the new place or to hold there.
void NavWorld::place(NavMeshAgent& agent, dtPolyRef ref, Vector3 point) {
    dtCrowdAgent& crowdAgent = *crowd_->getEditableAgent(agent.travel_.crowdIndex);
    toDetour(point, crowdAgent.npos);
    crowdAgent.corridor.reset(ref, crowdAgent.npos);
    crowdAgent.boundary.reset();
    crowdAgent.partial = false;
    crowdAgent.topologyOptTime = 0.0f;
    crowdAgent.targetReplanTime = 0.0f;
    crowdAgent.nneis = 0;
    crowdAgent.ncorners = 0;
    dtVset(crowdAgent.dvel, 0, 0, 0);
    dtVset(crowdAgent.nvel, 0, 0, 0);
    dtVset(crowdAgent.vel, 0, 0, 0);
    crowdAgent.state = DT_CROWDAGENT_STATE_WALKING;
}

const dtCrowdAgent* NavWorld::crowdAgent(const NavMeshAgent& agent) const {
    return crowd_->getAgent(agent.travel_.crowdIndex);
}

// Needs an agent that is in this crowd, as its index is used unchecked. The first point is the
// agent's position, so the list is never empty.
void NavWorld::corners(const NavMeshAgent& agent, std::vector<Vector3>& out) const {
    out.clear();
    const dtCrowdAgent& crowdAgent = *crowd_->getAgent(agent.travel_.crowdIndex);
    out.push_back(fromDetour(crowdAgent.npos));
    float verts[MAX_CORNERS * 3];
    unsigned char flags[MAX_CORNERS];
    dtPolyRef polys[MAX_CORNERS];
    // findCorners only reads the corridor; Detour declares it non-const.
    auto& corridor = const_cast<dtPathCorridor&>(crowdAgent.corridor);
    const int count = corridor.findCorners(verts, flags, polys, MAX_CORNERS, query_, &filter_);
    for (int i = 0; i < count; ++i) {
        out.push_back(fromDetour(verts + i * 3));
    }
    // A full buffer without the end flag means the path was cut; adding the target keeps the
    // path's end in the list.
    if (count == MAX_CORNERS && (flags[count - 1] & DT_STRAIGHTPATH_END) == 0) {
        out.push_back(fromDetour(corridor.getTarget()));
    }
}

float NavWorld::corridorLength(const NavMeshAgent& agent) const {
    std::vector<Vector3> points;
    corners(agent, points);
    float length = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        length += Vector3::distance(points[i - 1], points[i]);
    }
    return length;
}

void NavWorld::update(float deltaSeconds) {
    // Outside moves of the objects first, so the crowd steers from where they are.
    for (NavMeshAgent* agent : slots_) {
        // When the agent does not drive its object's position, the object does not drive the agent
        // either.
        if (!agent || !agent->updatePosition_) {
            continue;
        }
        const Vector3 at = agent->transform().position();
        if (Vector3::distance(at, agent->travel_.lastWritten) <= MOVED_EPSILON) {
            continue;
        }
        dtCrowdAgent& crowdAgent = *crowd_->getEditableAgent(agent->travel_.crowdIndex);
        float pos[3];
        toDetour(at, pos);
        // Measured from the crowd's position. A push of 0.4 slides the agent along its corridor
        // and keeps the plan; a jump of 3, or an empty corridor, snaps it to the mesh and plans
        // anew.
        if (Vector3::distance(at, fromDetour(crowdAgent.npos)) < TELEPORT_DISTANCE &&
            crowdAgent.corridor.getPathCount() > 0) {
            crowdAgent.corridor.movePosition(pos, query_, &filter_);
            dtVcopy(crowdAgent.npos, crowdAgent.corridor.getPos());
        } else {
            dtPolyRef ref = 0;
            Vector3 point;
            if (nearest(at, snapExtents(), ref, point)) {
                place(*agent, ref, point);
                requestMove(*agent);
            }
        }
        // Recorded even when no mesh point was near; the crowd entry then stays put and the last
        // pass brings the object back to it.
        agent->travel_.lastWritten = at;
    }

    crowd_->update(deltaSeconds, nullptr);

    for (NavMeshAgent* agent : slots_) {
        if (!agent) {
            continue;
        }
        dtCrowdAgent& crowdAgent = *crowd_->getEditableAgent(agent->travel_.crowdIndex);
        // A pending plan may have no corners yet, which follow() would read as arrival, hence the
        // test for a valid target. The margin in the other branch prevents flicker: with a
        // stopping distance of 0 the agent stops within 0.1 and walks again only beyond 0.35.
        if (agent->travel_.following && crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID) {
            follow(*agent, crowdAgent);
        } else if (agent->travel_.arrived && !agent->isStopped_ &&
                   Vector3::distance(fromDetour(crowdAgent.npos), agent->travel_.pathEnd) >
                       std::max(agent->stoppingDistance_, ARRIVAL_EPSILON) + 0.25f) {
            // Pushed away from where it stopped, or its end moved on: walk again.
            requestMove(*agent);
        }
        if (agent->updatePosition_) {
            Transform& transform = agent->transform();
            transform.setPosition(fromDetour(crowdAgent.npos));
            // Read back from the transform, so that the comparison in the next update() is against
            // the value the transform really returns.
            agent->travel_.lastWritten = transform.position();
            if (agent->updateRotation_) {
                // The vertical part is dropped so that a walker on a slope stays upright.
                turn(*agent, {crowdAgent.vel[0], 0.0f, crowdAgent.vel[2]}, deltaSeconds);
            }
        }
    }
}

// Most frames a walker already faces its motion: a dot product then saves the look rotation and
// the turn.
void NavWorld::turn(NavMeshAgent& agent, Vector3 flatVelocity, float deltaSeconds) {
    const float speed = flatVelocity.magnitude();
    // At crawling speed the direction is unsteady, and at zero it does not exist, so the rotation
    // is left as it is.
    if (speed <= 0.1f) {
        return;
    }
    const Vector3 direction = flatVelocity / speed;
    NavMeshAgent::Travel& travel = agent.travel_;
    Transform& transform = agent.transform();
    const Quaternion rotation = transform.rotation();
    // The shortcut needs a finished turn, a rotation nobody else has changed since, and a motion
    // that still points the same way.
    if (travel.facing && rotation == travel.lastTurned &&
        Vector3::dot(direction, travel.facedDirection) >= FACING_COSINE) {
        return;
    }
    const Quaternion goal = Quaternion::lookRotation(direction);
    // At 120 degrees per second a step of 0.1 seconds turns by at most 12 degrees, so a quarter
    // turn takes eight steps.
    const Quaternion turned =
        Quaternion::rotateTowards(rotation, goal, agent.angularSpeed_ * deltaSeconds);
    transform.setRotation(turned);
    travel.lastTurned = transform.rotation();
    travel.facedDirection = direction;
    // Stays false in the middle of a turn, so the next update goes on turning even when the motion
    // keeps its direction.
    travel.facing = Quaternion::angle(turned, goal) <= 0.01f;
}

// Ends the walk once the rest of the path is within the stopping distance. The end is the
// corridor's, so an agent whose destination cannot be reached also arrives, with pathEnd short of
// the destination.
void NavWorld::follow(NavMeshAgent& agent, dtCrowdAgent& crowdAgent) {
    // Only the last few corners matter for arrival; the crowd keeps four.
    const bool endInSight =
        crowdAgent.ncorners > 0 &&
        (crowdAgent.cornerFlags[crowdAgent.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    // The corridor drops corners the agent already stands on, so an empty list means it is at the
    // end; the sum below is then 0.
    const bool noCorners = crowdAgent.ncorners == 0;
    if (!endInSight && !noCorners) {
        return;
    }
    float remaining = 0.0f;
    Vector3 from = fromDetour(crowdAgent.npos);
    for (int i = 0; i < crowdAgent.ncorners; ++i) {
        const Vector3 corner = fromDetour(crowdAgent.cornerVerts + i * 3);
        remaining += Vector3::distance(from, corner);
        from = corner;
    }
    if (remaining <= std::max(agent.stoppingDistance_, ARRIVAL_EPSILON)) {
        agent.travel_.pathEnd = fromDetour(crowdAgent.corridor.getTarget());
        const float zero[3] = {0, 0, 0};
        crowd_->requestMoveVelocity(agent.travel_.crowdIndex, zero);
        agent.travel_.following = false;
        agent.travel_.arrived = true;
    }
}

}  // namespace engine::detail
