/*
 * Checks how a starting quality level is picked from the renderer's name, and that level names
 * survive a round trip. Both tests are plain calls on strings and levels and need no runtime or
 * graphics context.
 */
#include "engine/render/render_quality.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine::testing {
namespace {

// Renderer names as drivers report them: software rasterisers start low, anything else high.
TEST(RenderQualityTest, TheDefaultLevelFollowsTheRenderer) {
    // The Radeon row names LLVM as the llvmpipe row does, yet expects High, so LLVM alone must not
    // decide. An empty name falls to High as well.
    const struct {
        const char* renderer;
        QualityLevel expected;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", QualityLevel::Low},
        {"softpipe", QualityLevel::Low},
        {"Google SwiftShader", QualityLevel::Low},
        {"GDI Generic", QualityLevel::Low},
        {"Apple Software Renderer", QualityLevel::Low},
        {"Software Rasterizer", QualityLevel::Low},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", QualityLevel::High},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", QualityLevel::High},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", QualityLevel::High},
        {"", QualityLevel::High},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenderQuality::defaultFor(c.renderer), c.expected) << c.renderer;
    }
}

TEST(RenderQualityTest, EachLevelsNameReadsBackAsIt) {
    // Goes through nameOf and parse together, so a name changed in just one of them fails here.
    for (QualityLevel level : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        EXPECT_EQ(RenderQuality::parse(RenderQuality::nameOf(level)), level);
    }
}

}  // namespace
}  // namespace engine::testing
