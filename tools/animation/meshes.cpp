/*
 * Builds the skinned body and hands meshes of each look, and the white bands worn over them, from
 * tubes, boxes, ellipsoids and cones placed at the rig's rest positions. Each mesh function fills
 * a fresh MeshBuilder, made with a list of bone names, and ends with json(), which rounds the data
 * and adds the bind poses. Weights are indices into that bone list, so the renderers must list
 * their bones in the same order. The bands repeat the radii of the parts they wrap, so a change to
 * those parts has to be made in the band functions too.
 */
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "content.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/matrix4x4.hpp"

namespace animation_tool {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// Builds a mesh from simple solids in rest pose, each vertex weighted to one bone or shared by
// two where a limb meets its parent, so joints bend instead of tearing.
class MeshBuilder {
  public:
    // The order of the names fixes the indices used in the weights and the order of "boneNames"
    // and "bindPoses".
    explicit MeshBuilder(std::vector<std::string> bones) : bones_(std::move(bones)) {}

    // A tapered tube with an elliptical section (x across, z along the side axis) from one point
    // to another; its first ring is shared half and half with `blendBone` when one is given.
    void tube(Vector3 from, Vector3 to, Vector2 radiusFrom, Vector2 radiusTo, Color color,
              const std::string& bone, const std::string& blendBone, int sides) {
        // `from` and `to` must be different points, as their difference gives the axis.
        const Vector3 axis = (to - from).normalized();
        // A nearly vertical axis crossed with up would give almost no vector, so right is used
        // there. For a limb pointing straight down, `across` becomes +z and `u` +x, so radius.x is
        // the width and radius.y the depth. For a level tube such as the shoulder's, `u` is
        // vertical and radius.x becomes the height.
        const Vector3 side = std::fabs(axis.y) > 0.9f ? Vector3::right() : Vector3::up();
        const Vector3 across = Vector3::cross(axis, side).normalized();
        const Vector3 u = Vector3::cross(across, axis).normalized();
        const int self = index(bone);
        const int blend = blendBone.empty() ? -1 : index(blendBone);
        // The middle ring confines the bend: the first ring may be shared with the parent bone,
        // while the middle and last rings follow this bone alone.
        const float ringAt[3] = {0.0f, 0.5f, 1.0f};
        const int first = static_cast<int>(vertices_.size());
        for (int ring = 0; ring < 3; ++ring) {
            const float t = ringAt[ring];
            const Vector3 centre = Vector3::lerp(from, to, t);
            const Vector2 radius = Vector2::lerp(radiusFrom, radiusTo, t);
            // Runs to `sides` inclusive: the last vertex repeats the first one's position with u =
            // 1 instead of 0, so the texture closes at the seam. With 8 sides a ring has 9
            // vertices.
            for (int i = 0; i <= sides; ++i) {
                const float angle =
                    2.0f * engine::mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
                const float c = std::cos(angle);
                const float s = std::sin(angle);
                Vertex vertex;
                vertex.position = centre + u * (radius.x * c) + across * (radius.y * s);
                // Dividing by the radii gives the ellipse's true normal, which leans towards the
                // shorter radius; both must therefore be non-zero. The taper is not taken into
                // account, so these normals are perpendicular to the axis.
                vertex.normal = (u * (c / radius.x) + across * (s / radius.y)).normalized();
                vertex.uv = {static_cast<float>(i) / static_cast<float>(sides), t};
                vertex.color = color;
                weigh(vertex, self, ring == 0 ? blend : -1);
                vertices_.push_back(vertex);
            }
        }
        const int stride = sides + 1;
        for (int ring = 0; ring < 2; ++ring) {
            for (int i = 0; i < sides; ++i) {
                // The four corners of one quad, with c and d on the next ring. With 8 sides and
                // first = 0, ring 1 and i = 2 give a = 11, b = 12, c = 20 and d = 21.
                const int a = first + ring * stride + i;
                const int b = a + 1;
                const int c = a + stride;
                const int d = c + 1;
                triangle(a, c, b);
                triangle(b, c, d);
            }
        }
        // The starting cap takes the same blend as the first ring, so its centre moves with the
        // ring when the joint bends. The far cap belongs to the one bone, like the last ring.
        cap(first, sides, from, -axis, color, self, blend);
        cap(first + 2 * stride, sides, to, axis, color, self, -1);
    }

    // `half` holds half the size along each axis. Each of the six faces gets its own four
    // vertices, 24 in total, because a shared corner could carry only one normal and the edges
    // would look rounded. The whole box follows one bone.
    void box(Vector3 centre, Vector3 half, Color color, const std::string& bone) {
        const int self = index(bone);
        const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
        for (int a = 0; a < 3; ++a) {
            for (float sign : {-1.0f, 1.0f}) {
                const Vector3 normal = axes[a] * sign;
                // The other two axes follow in cyclic order: for a = 1 the normal is up, p is
                // forward and q is right, and the half sizes are picked by the same indices.
                const Vector3 p = axes[(a + 1) % 3];
                const Vector3 q = axes[(a + 2) % 3];
                const float hn = half[a];
                const float hp = half[(a + 1) % 3];
                const float hq = half[(a + 2) % 3];
                const int first = static_cast<int>(vertices_.size());
                const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const auto& corner : corners) {
                    Vertex vertex;
                    vertex.position =
                        centre + normal * hn + p * (hp * corner[0]) + q * (hq * corner[1]);
                    vertex.normal = normal;
                    vertex.uv = {(corner[0] + 1) / 2, (corner[1] + 1) / 2};
                    vertex.color = color;
                    weigh(vertex, self, -1);
                    vertices_.push_back(vertex);
                }
                // Both signs use the same corner order, which would wind one of the two opposite
                // faces inwards; triangle() turns it round.
                triangle(first, first + 1, first + 2);
                triangle(first, first + 2, first + 3);
            }
        }
    }

    // An ellipsoid of latitude rings.
    void ellipsoid(Vector3 centre, Vector3 radius, Color color, const std::string& bone,
                   int sides) {
        const int self = index(bone);
        const int rings = 6;
        const int first = static_cast<int>(vertices_.size());
        // Ring 0 is the top pole, ring 3 the equator and ring 6 the bottom pole. A pole's vertices
        // fall together on one point, so one of the two triangles per side next to it has
        // practically no area.
        for (int ring = 0; ring <= rings; ++ring) {
            const float polar = engine::mathf::PI * static_cast<float>(ring) / rings;
            for (int i = 0; i <= sides; ++i) {
                const float angle =
                    2.0f * engine::mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
                const Vector3 unit{std::sin(polar) * std::cos(angle), std::cos(polar),
                                   std::sin(polar) * std::sin(angle)};
                Vertex vertex;
                vertex.position = centre + Vector3::scale(unit, radius);
                // As in tube(), the unit direction is divided by the radii to stay perpendicular
                // to a stretched surface, so no radius may be zero.
                vertex.normal =
                    Vector3{unit.x / radius.x, unit.y / radius.y, unit.z / radius.z}.normalized();
                vertex.uv = {static_cast<float>(i) / static_cast<float>(sides),
                             static_cast<float>(ring) / rings};
                vertex.color = color;
                weigh(vertex, self, -1);
                vertices_.push_back(vertex);
            }
        }
        const int stride = sides + 1;
        for (int ring = 0; ring < rings; ++ring) {
            for (int i = 0; i < sides; ++i) {
                const int a = first + ring * stride + i;
                triangle(a, a + stride, a + 1);
                triangle(a + 1, a + stride, a + stride + 1);
            }
        }
    }

    // Stands upright along y, with its round base at `base`; `height` must not be zero.
    void cone(Vector3 base, float radius, float height, Color color, const std::string& bone,
              int sides) {
        const int self = index(bone);
        const int first = static_cast<int>(vertices_.size());
        // The upward part of the side's normal for an outward part of 1. The pointed hat's 0.11 /
        // 0.32 gives about 0.34, so its sides face mostly outwards.
        const float slope = radius / height;
        for (int i = 0; i <= sides; ++i) {
            const float angle =
                2.0f * engine::mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
            Vertex vertex;
            vertex.position = base + Vector3{std::cos(angle) * radius, 0, std::sin(angle) * radius};
            vertex.normal = Vector3{std::cos(angle), slope, std::sin(angle)}.normalized();
            vertex.uv = {static_cast<float>(i) / static_cast<float>(sides), 0};
            vertex.color = color;
            weigh(vertex, self, -1);
            vertices_.push_back(vertex);
        }
        Vertex tip;
        tip.position = base + Vector3{0, height, 0};
        tip.normal = Vector3::up();
        tip.uv = {0.5f, 1};
        tip.color = color;
        weigh(tip, self, -1);
        // The tip's index is taken before the push, while the size still equals the position it
        // will get.
        const int top = static_cast<int>(vertices_.size());
        vertices_.push_back(tip);
        for (int i = 0; i < sides; ++i) {
            triangle(first + i, top, first + i + 1);
        }
        // The base shares the rim's vertices, whose normals lean upwards. It winds downwards as
        // long as the centre's normal outweighs two of them, which holds for a radius below about
        // 0.577 of the height.
        cap(first, sides, base, Vector3::down(), color, self, -1);
    }

    // Writes parallel lists with one entry per vertex, and the triangles as one flat list of
    // indices. Positions keep 4 decimals, normals and texture coordinates 3, and weights 2, which
    // is enough for the values 0.5 and 1 used here.
    Json json() const {
        Json mesh;
        mesh["type"] = "Mesh";
        Json vertices = Json::array();
        Json normals = Json::array();
        Json uvs = Json::array();
        Json colors = Json::array();
        Json weights = Json::array();
        for (const Vertex& vertex : vertices_) {
            vertices.push_back(triple(vertex.position, 4));
            normals.push_back(triple(vertex.normal, 3));
            uvs.push_back(Json::array({rounded(vertex.uv.x, 3), rounded(vertex.uv.y, 3)}));
            colors.push_back(hex(vertex.color));
            // A vertex on one bone becomes [bone, 1], a shared one [bone, 0.5, blend bone, 0.5].
            // The -1 that marks a missing second bone never reaches the file.
            Json weight = Json::array({vertex.bones[0], rounded(vertex.weights[0], 2)});
            if (vertex.bones[1] >= 0) {
                weight.push_back(vertex.bones[1]);
                weight.push_back(rounded(vertex.weights[1], 2));
            }
            weights.push_back(weight);
        }
        mesh["vertices"] = vertices;
        mesh["normals"] = normals;
        mesh["uvs"] = uvs;
        mesh["colors"] = colors;
        mesh["triangles"] = triangles_;
        mesh["boneWeights"] = weights;
        mesh["boneNames"] = bones_;
        Json bindPoses = Json::array();
        for (const std::string& bone : bones_) {
            // A bind pose takes a vertex from the model's space into the bone's. Inverting the
            // translation alone is enough because the rig's rest rotations are the identity; a
            // rotated rest pose would need its rotation here too.
            const engine::Matrix4x4 rest =
                engine::Matrix4x4::translate(restPosition(bone)).inverse();
            Json matrix = Json::array();
            for (float value : rest.m) {
                matrix.push_back(rounded(value, 4));
            }
            bindPoses.push_back(matrix);
        }
        mesh["bindPoses"] = bindPoses;
        return mesh;
    }

  private:
    // bones[1] = -1 means that there is no second bone. The two weights add up to 1.
    struct Vertex {
        Vector3 position;
        Vector3 normal;
        Vector2 uv;
        Color color;
        int bones[2] = {0, -1};
        float weights[2] = {1, 0};
    };

    static Json triple(Vector3 v, int decimals) {
        return Json::array(
            {rounded(v.x, decimals), rounded(v.y, decimals), rounded(v.z, decimals)});
    }

    // Clamping keeps each channel within two hex digits, so the text fits the 8 characters: the
    // sign, six digits and the terminator. rgb(178, 34, 34) comes out as "#B22222".
    static std::string hex(Color color) {
        const auto channel = [](float value) {
            return static_cast<int>(std::lround(engine::mathf::clamp01(value) * 255.0f));
        };
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(color.r), channel(color.g),
                      channel(color.b));
        return text;
    }

    // Throws for a bone outside this mesh's list, so a part placed on a wrong bone stops the
    // generator instead of being weighted to another bone.
    int index(const std::string& bone) const {
        for (std::size_t i = 0; i < bones_.size(); ++i) {
            if (bones_[i] == bone) {
                return static_cast<int>(i);
            }
        }
        throw std::logic_error("the mesh has no bone " + bone);
    }

    // Either the whole weight on `bone`, or half each when `blend` is an index; -1 stands for no
    // blend.
    static void weigh(Vertex& vertex, int bone, int blend) {
        vertex.bones[0] = bone;
        vertex.weights[0] = blend >= 0 ? 0.5f : 1.0f;
        vertex.bones[1] = blend;
        vertex.weights[1] = blend >= 0 ? 0.5f : 0.0f;
    }

    // Winds every triangle so that it faces the way its vertices' normals point.
    void triangle(int a, int b, int c) {
        // The three vertices must already be in the list, since their positions and normals are
        // read here. When the face's cross product points against the sum of the normals, b and c
        // are swapped; a triangle without area stays as it is.
        const Vector3 pa = vertices_[static_cast<std::size_t>(a)].position;
        const Vector3 face = Vector3::cross(vertices_[static_cast<std::size_t>(b)].position - pa,
                                            vertices_[static_cast<std::size_t>(c)].position - pa);
        const Vector3 normal = vertices_[static_cast<std::size_t>(a)].normal +
                               vertices_[static_cast<std::size_t>(b)].normal +
                               vertices_[static_cast<std::size_t>(c)].normal;
        if (Vector3::dot(face, normal) < 0.0f) {
            std::swap(b, c);
        }
        triangles_.insert(triangles_.end(), {a, b, c});
    }

    // Closes a ring with a fan around one new centre vertex, reusing the ring's vertices along
    // with their normals and weights. A tube's ring normals are perpendicular to its axis, so the
    // centre's normal alone decides which way the fan faces.
    void cap(int ringStart, int sides, Vector3 centre, Vector3 normal, Color color, int bone,
             int blend) {
        Vertex middle;
        middle.position = centre;
        middle.normal = normal;
        middle.uv = {0.5f, 0.5f};
        middle.color = color;
        weigh(middle, bone, blend);
        const int centreIndex = static_cast<int>(vertices_.size());
        vertices_.push_back(middle);
        for (int i = 0; i < sides; ++i) {
            triangle(centreIndex, ringStart + i, ringStart + i + 1);
        }
    }

    std::vector<std::string> bones_;
    std::vector<Vertex> vertices_;
    std::vector<int> triangles_;
};

// Parts the renderer tints: a band in the team's colour.
constexpr Color WHITE = Color::white();

Color rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f};
}

// The offset is along the model's axes, which are also the bone's own in the rest pose, as rest
// rotations are the identity.
Vector3 at(const std::string& bone, Vector3 offset = {}) {
    return restPosition(bone) + offset;
}

// `side` is the prefix of the bone names and `sign` mirrors the small x offsets of fingers and
// thumb. Girth scales the tubes' radii but not the hands or the shoulder pads.
void limbs(MeshBuilder& mesh, const Look& look, const char* side, float sign, bool handsOnly) {
    const std::string s = side;
    const float w = look.girth;
    const Color sleeve = look.top;
    const Color forearm = look.headgear == Look::Headgear::PointedHat ? look.top : look.skin;
    // Skipped for the hands mesh, whose bone list has no "Chest": blending with it would make
    // index() throw. The upper arm can still blend with the shoulder, which is in that list.
    if (!handsOnly) {
        mesh.tube(at(s + "Shoulder"), at(s + "UpperArm"), {0.06f * w, 0.06f * w},
                  {0.055f * w, 0.055f * w}, look.top, s + "Shoulder", "Chest", look.sides);
        if (look.shoulderPads) {
            mesh.box(at(s + "UpperArm", {0, 0.035f, 0}), {0.075f, 0.03f, 0.075f}, look.accent,
                     s + "Shoulder");
        }
    }
    mesh.tube(at(s + "UpperArm"), at(s + "LowerArm"), {0.055f * w, 0.055f * w},
              {0.045f * w, 0.045f * w}, sleeve, s + "UpperArm", s + "Shoulder", look.sides);
    mesh.tube(at(s + "LowerArm"), at(s + "Hand", {0, 0.01f, 0}), {0.045f * w, 0.045f * w},
              {0.036f * w, 0.036f * w}, forearm, s + "LowerArm", s + "UpperArm", look.sides);
    // A cuff at the wrist.
    mesh.tube(at(s + "Hand", {0, 0.05f, 0}), at(s + "Hand", {0, 0.005f, 0}),
              {0.043f * w, 0.043f * w}, {0.041f * w, 0.041f * w}, look.accent, s + "LowerArm", "",
              look.sides);
    // Palm facing the body, fingers lined up front to back, thumb forward.
    mesh.box(at(s + "Hand", {0, -0.045f, 0.005f}), {0.022f, 0.045f, 0.042f}, look.skin, s + "Hand");
    if (handsOnly) {
        for (int finger = 0; finger < 4; ++finger) {
            // The fingers sit at z = -0.03, -0.01, 0.01 and 0.03. Each is 0.017 deep, which leaves
            // gaps of 0.003 between them.
            const float z = -0.03f + 0.02f * static_cast<float>(finger);
            mesh.box(at(s + "Hand", {sign * 0.002f, -0.115f, z}), {0.011f, 0.028f, 0.0085f},
                     look.skin, s + "Hand");
        }
        mesh.box(at(s + "Hand", {-sign * 0.004f, -0.05f, 0.055f}), {0.011f, 0.024f, 0.011f},
                 look.skin, s + "Hand");
    } else {
        // The full body gets one block in place of the four fingers, and no thumb.
        mesh.box(at(s + "Hand", {0, -0.115f, 0.005f}), {0.018f, 0.03f, 0.038f}, look.skin,
                 s + "Hand");
    }
}

void legs(MeshBuilder& mesh, const Look& look, const char* side) {
    const std::string s = side;
    const float w = look.girth;
    mesh.tube(at(s + "UpperLeg"), at(s + "LowerLeg"), {0.075f * w, 0.078f * w},
              {0.058f * w, 0.06f * w}, look.bottom, s + "UpperLeg", "Hips", look.sides);
    mesh.tube(at(s + "LowerLeg"), at(s + "Foot", {0, 0.02f, 0}), {0.056f * w, 0.058f * w},
              {0.045f * w, 0.047f * w}, look.bottom, s + "LowerLeg", s + "UpperLeg", look.sides);
    // The boot's shaft starts 0.2 below the knee and is wider than the trouser leg inside it, at
    // the ankle 0.052 against 0.045 before girth, so the leg does not show through. It lies wholly
    // on the lower leg's bone.
    mesh.tube(at(s + "LowerLeg", {0, -0.2f, 0}), at(s + "Foot", {0, -0.01f, 0}),
              {0.058f * w, 0.06f * w}, {0.052f * w, 0.054f * w}, look.boots, s + "LowerLeg", "",
              look.sides);
    mesh.box(at(s + "Foot", {0, -0.04f, 0.045f}), {0.046f, 0.04f, 0.095f}, look.boots, s + "Foot");
    // The toe cap is a part of its own on the toes' bone, so it can bend against the rest of the
    // foot.
    mesh.box(at(s + "Toes", {0, -0.005f, 0.03f}), {0.043f, 0.025f, 0.035f}, look.boots, s + "Toes");
}

// Nothing here is scaled by girth, so the headgear's fixed sizes fit the head of a slim look and
// of a stout one alike.
void head(MeshBuilder& mesh, const Look& look) {
    const Vector3 centre = at("Head", {0, 0.12f, 0.01f});
    if (look.head == Look::Head::Round) {
        mesh.ellipsoid(centre, {0.1f, 0.125f, 0.11f}, look.skin, "Head", look.sides);
    } else {
        mesh.box(centre, {0.1f, 0.12f, 0.11f}, look.skin, "Head");
    }
    const Color eye = rgb(30, 30, 40);
    for (float x : {-0.04f, 0.04f}) {
        // The box head's face lies at z = 0.12, so the eyes, reaching from 0.114 to 0.126, stand
        // out of it by 0.006.
        mesh.box(at("Head", {x, 0.14f, 0.12f}), {0.016f, 0.013f, 0.006f}, eye, "Head");
    }
    // There is no default case: a new kind of headgear adds no geometry until it gets a case here.
    switch (look.headgear) {
        case Look::Headgear::Helmet:
            mesh.box(at("Head", {0, 0.2f, 0.005f}), {0.112f, 0.055f, 0.122f}, look.accent, "Head");
            mesh.box(at("Head", {0, 0.275f, -0.01f}), {0.015f, 0.03f, 0.1f}, look.top, "Head");
            break;
        case Look::Headgear::PointedHat:
            // The brim is a tube only 0.015 high with equal radii, in effect a flat disc closed by
            // its caps. The cone starts at 0.225, where the brim ends.
            mesh.tube(at("Head", {0, 0.21f, 0.01f}), at("Head", {0, 0.225f, 0.01f}), {0.17f, 0.17f},
                      {0.17f, 0.17f}, look.accent, "Head", "", look.sides);
            mesh.cone(at("Head", {0, 0.225f, 0.01f}), 0.11f, 0.32f, look.accent, "Head",
                      look.sides);
            break;
        case Look::Headgear::Hood:
            // The hood is wider than the head but ends at z = 0.07, which leaves the face in front
            // of it free. Its second piece is on the chest's bone and stays on the shoulders when
            // the head turns.
            mesh.box(at("Head", {0, 0.15f, -0.03f}), {0.118f, 0.135f, 0.1f}, look.accent, "Head");
            mesh.box(at("Chest", {0, 0.2f, -0.09f}), {0.13f, 0.06f, 0.05f}, look.accent, "Chest");
            break;
        case Look::Headgear::Circlet:
            mesh.box(at("Head", {0, 0.19f, 0.01f}), {0.106f, 0.018f, 0.116f}, look.accent, "Head");
            mesh.box(at("Head", {0, 0.2f, 0.125f}), {0.02f, 0.025f, 0.008f}, look.top, "Head");
            break;
    }
}

}  // namespace

// Built once on the first call and then shared by reference. A look's name becomes its output
// folder, and the first look also dresses the default models. Fields not set here keep the
// defaults from Look: Sun, for example, has girth 1 and 8 sides.
const std::vector<Look>& looks() {
    static const std::vector<Look> all = [] {
        std::vector<Look> list;
        Look ember;
        ember.name = "Ember";
        ember.skin = rgb(224, 172, 138);
        ember.top = rgb(178, 34, 34);
        ember.bottom = rgb(74, 52, 40);
        ember.boots = rgb(40, 30, 26);
        ember.accent = rgb(150, 150, 160);
        ember.girth = 1.15f;
        ember.headgear = Look::Headgear::Helmet;
        list.push_back(ember);

        Look frost;
        frost.name = "Frost";
        frost.skin = rgb(238, 206, 186);
        frost.top = rgb(52, 98, 190);
        frost.bottom = rgb(222, 230, 240);
        frost.boots = rgb(60, 70, 100);
        frost.accent = rgb(30, 60, 140);
        frost.girth = 0.9f;
        frost.head = Look::Head::Round;
        frost.headgear = Look::Headgear::PointedHat;
        list.push_back(frost);

        Look moss;
        moss.name = "Moss";
        moss.skin = rgb(176, 124, 92);
        moss.top = rgb(70, 130, 60);
        moss.bottom = rgb(96, 72, 48);
        moss.boots = rgb(58, 44, 30);
        moss.accent = rgb(40, 84, 36);
        moss.girth = 1.25f;
        moss.sides = 6;
        moss.headgear = Look::Headgear::Hood;
        list.push_back(moss);

        Look sun;
        sun.name = "Sun";
        sun.skin = rgb(150, 104, 74);
        sun.top = rgb(230, 186, 40);
        sun.bottom = rgb(245, 240, 228);
        sun.boots = rgb(120, 80, 30);
        sun.accent = rgb(255, 215, 90);
        sun.head = Look::Head::Round;
        sun.headgear = Look::Headgear::Circlet;
        sun.shoulderPads = true;
        list.push_back(sun);
        return list;
    }();
    return all;
}

// Follows the order of rig(), so a change in that order changes the weight indices of the body and
// band meshes. The list is collected once and kept.
const std::vector<std::string>& bodyBones() {
    static const std::vector<std::string> bones = [] {
        std::vector<std::string> names;
        for (const RigBone& bone : rig()) {
            names.push_back(bone.name);
        }
        return names;
    }();
    return bones;
}

// Starts at the shoulders; a part of the hands meshes cannot be weighted to the chest or anything
// above it in the rig.
const std::vector<std::string>& handsBones() {
    // Right hand first: the casting hand leads the list.
    static const std::vector<std::string> bones = {
        "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",
        "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",  "LeftHand"};
    return bones;
}

// Girth widens the trunk and limbs but leaves heights alone, so the meshes still match the one
// shared rig.
Json bodyMesh(const Look& look) {
    MeshBuilder mesh(bodyBones());
    const float w = look.girth;
    mesh.box(at("Hips", {0, -0.03f, 0}), {0.16f * w, 0.09f, 0.1f * w}, look.bottom, "Hips");
    // Ends at the chest with the radii the next tube starts with, 0.15 and 0.105 before girth, so
    // the torso has no step there in the rest pose.
    mesh.tube(at("Spine", {0, -0.03f, 0}), at("Chest"), {0.14f * w, 0.1f * w},
              {0.15f * w, 0.105f * w}, look.top, "Spine", "Hips", look.sides);
    mesh.tube(at("Chest"), at("Neck", {0, -0.02f, 0}), {0.15f * w, 0.105f * w},
              {0.17f * w, 0.11f * w}, look.top, "Chest", "Spine", look.sides);
    mesh.box(at("Hips", {0, 0.05f, 0}), {0.155f * w, 0.025f, 0.105f * w}, look.accent, "Hips");
    mesh.tube(at("Neck", {0, -0.02f, 0}), at("Head", {0, 0.03f, 0}), {0.05f, 0.05f},
              {0.048f, 0.048f}, look.skin, "Neck", "Chest", look.sides);
    head(mesh, look);
    limbs(mesh, look, "Left", -1.0f, false);
    limbs(mesh, look, "Right", 1.0f, false);
    legs(mesh, look, "Left");
    legs(mesh, look, "Right");
    return mesh.json();
}

// Uses the same limbs() as the body, with separate fingers and a thumb and without the shoulder
// part.
Json handsMesh(const Look& look) {
    MeshBuilder mesh(handsBones());
    limbs(mesh, look, "Right", 1.0f, true);
    limbs(mesh, look, "Left", -1.0f, true);
    return mesh.json();
}

namespace {

// Bands sit this far outside the surface they wrap, so that bending joints do not push the
// body through them.
constexpr float BAND_GAP = 0.012f;

// Adds a fixed distance instead of scaling, so the gap is equally wide round thin and thick parts.
Vector2 grown(Vector2 radius, float by) {
    return {radius.x + by, radius.y + by};
}

// A band around the part of a limb's tube from `t0` to `t1` of the way down it.
void limbBand(MeshBuilder& mesh, const std::string& from, const std::string& to, Vector2 radiusFrom,
              Vector2 radiusTo, float t0, float t1, const std::string& bone, int sides) {
    // Measures from joint to joint without offsets, so it fits a tube built the same way, as the
    // upper arm's is. With girth 1, t0 = 0.25 gives a radius of 0.0525 + 0.012 = 0.0645, and t1 =
    // 0.6 gives 0.049 + 0.012 = 0.061.
    const Vector3 a = at(from);
    const Vector3 b = at(to);
    mesh.tube(Vector3::lerp(a, b, t0), Vector3::lerp(a, b, t1),
              grown(Vector2::lerp(radiusFrom, radiusTo, t0), BAND_GAP),
              grown(Vector2::lerp(radiusFrom, radiusTo, t1), BAND_GAP), WHITE, bone, "", sides);
}

}  // namespace

// Uses the body's full bone list although few bones carry weight, because the band's renderer is
// given the same bones as the body's.
Json bandMesh(const Look& look) {
    MeshBuilder mesh(bodyBones());
    const float w = look.girth;
    // A wide sash round the chest, over the spine's joint with the chest as the torso is.
    const Vector3 spine = at("Spine", {0, -0.03f, 0});
    const Vector3 chest = at("Chest");
    const Vector3 neck = at("Neck", {0, -0.02f, 0});
    // These three radii and the three points above repeat the torso tubes of bodyMesh() and have
    // to change together with them.
    const Vector2 waist{0.14f * w, 0.1f * w};
    const Vector2 ribs{0.15f * w, 0.105f * w};
    const Vector2 shoulders{0.17f * w, 0.11f * w};
    const float low = 0.7f;    // of the way from the spine to the chest
    const float high = 0.65f;  // of the way from the chest to the neck
    // The lower half runs from 0.7 of the way up the spine to the chest. With girth 1 its bottom
    // edge is 0.147 + 0.012 = 0.159 wide from the centre. It starts above the joint with the hips
    // and so needs no blend.
    mesh.tube(Vector3::lerp(spine, chest, low), chest,
              grown(Vector2::lerp(waist, ribs, low), BAND_GAP), grown(ribs, BAND_GAP), WHITE,
              "Spine", "", look.sides);
    mesh.tube(chest, Vector3::lerp(chest, neck, high), grown(ribs, BAND_GAP),
              grown(Vector2::lerp(ribs, shoulders, high), BAND_GAP), WHITE, "Chest", "Spine",
              look.sides);
    // And one round each upper arm, seen from the side.
    for (const char* side : {"Left", "Right"}) {
        const std::string s = side;
        // The range from 0.25 to 0.6 keeps the band away from the shoulder and the elbow, so one
        // bone is enough.
        limbBand(mesh, s + "UpperArm", s + "LowerArm", {0.055f * w, 0.055f * w},
                 {0.045f * w, 0.045f * w}, 0.25f, 0.6f, s + "UpperArm", look.sides);
    }
    return mesh.json();
}

Json handsBandMesh(const Look& look) {
    MeshBuilder mesh(handsBones());
    const float w = look.girth;
    // Round the wrists over the cuffs, where the first-person view sees the arms.
    for (const char* side : {"Right", "Left"}) {
        const std::string s = side;
        // Half the usual gap: with girth 1 the radius is 0.043 + 0.006 = 0.049.
        const Vector2 radius = grown({0.043f * w, 0.043f * w}, BAND_GAP * 0.5f);
        // Reaches from 0.09 above the hand joint down to it and so covers the cuff, which spans
        // 0.05 to 0.005. Like the cuff it follows the lower arm, so turning the hand does not
        // twist it.
        mesh.tube(at(s + "Hand", {0, 0.09f, 0}), at(s + "Hand", {0, 0.0f, 0}), radius, radius,
                  WHITE, s + "LowerArm", "", look.sides);
    }
    return mesh.json();
}

}  // namespace animation_tool
