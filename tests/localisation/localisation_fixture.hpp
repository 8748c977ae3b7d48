/*
 * Gives localisation tests a private folder tree and the helpers to fill it with tables and a
 * language configuration. A test writes its files through table and tokens, lets Localizator load
 * them, and then compares texts and log messages. The resources are created on first use, on top
 * of the runtime from the base fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../engine/engine_fixture.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "localisation/localizator.hpp"

namespace localisation_testing {

// A fresh runtime, a content folder and a packaged folder of the test's own, the device set to
// English and the log captured.
class LocalisationTest : public engine::testing::EngineTest {
  protected:
    LocalisationTest() {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "content" / "resources");
        std::filesystem::create_directories(root / "packaged");
        engine::DataFolders::setPackagedData(root / "packaged");
        engine::Device::setLanguageOverride(engine::SystemLanguage::English);
        // Offers all ten languages by default; a test that needs another list calls tokens again
        // before it loads.
        tokens(R"(["EN", "DE", "ES", "FR", "ZH", "JA", "RU", "KO", "IT", "PT"])");
    }
    ~LocalisationTest() override { std::filesystem::remove_all(root); }

    void TearDown() override {
        // Released first because the resources were built on *runtime.
        resources_.reset();
        EngineTest::TearDown();
    }

    void write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Also makes sure the resources exist, so a test that writes no table has to call resources()
    // itself if it needs them.
    void table(const std::string& name, const std::string& xml) {
        write(root / "content" / "resources" / (name + ".xml"), xml);
        resources();
    }
    // The list is pasted in unchecked, which lets tests write malformed ones: "EN" with its quotes
    // gives a string where an array belongs.
    void tokens(const std::string& list) {
        write(root / "packaged" / "app_config.json", R"({"available_languages": )" + list + "}");
    }
    // Later calls return the same object, so rewriting a table does not replace the resources.
    engine::Resources& resources() {
        if (!resources_) {
            resources_.emplace(*runtime, root / "content");
        }
        return *resources_;
    }
    // A main table with English, German, Russian, Portuguese and Chinese and the given lines.
    static std::string mainTable(const std::string& lines) {
        // The tags declared here name the elements inside a line: <de> holds the German text.
        // French and the other languages are left undeclared.
        return "<body><Languages><English tag='en'/><German tag='de'/><Russian tag='ru'/>"
               "<Portuguese tag='pt'/><Chinese tag='zh'/></Languages><Text>" +
               lines + "</Text></body>";
    }
    // Builds the text expected for a failed lookup: notFound("bye", false) gives "String 'bye' not
    // found (dl: False)". The flag tells whether a default language was loaded.
    static std::string notFound(const std::string& key, bool loaded = true) {
        return "String '" + key + "' not found (dl: " + (loaded ? "True" : "False") + ")";
    }
    // Keeps the order of logging but drops the severity, which tests check through log().
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const engine::LogEntry& entry : capture_.sink().entries()) {
            out.push_back(entry.message);
        }
        return out;
    }
    engine::MemoryLogSink& log() { return capture_.sink(); }

    // Suite and test name together keep the folders of different tests apart. As a member
    // initialiser it is ready before the constructor's body uses it.
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) /
        ("arena-loc-" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
         "." + ::testing::UnitTest::GetInstance()->current_test_info()->name());

  private:
    // Mutable because messages() is const and still has to reach the sink.
    mutable engine::ScopedLogCapture capture_;
    std::optional<engine::Resources> resources_;
};

}  // namespace localisation_testing
