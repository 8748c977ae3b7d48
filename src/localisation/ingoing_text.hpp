#pragma once

#include <string>
#include <utility>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"

// A source of one placeholder's value for FormatedLocalizeKey.
class AbstractIngoingText : public engine::Component {
  public:
    virtual std::string Text() const = 0;

  protected:
    AbstractIngoingText() = default;
};

// A fixed text.
class IngoingText : public AbstractIngoingText {
  public:
    IngoingText() = default;

    std::string text;

    std::string Text() const override { return text; }
    // For derived sources' descriptions.
    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }
    static void describe(engine::FieldSetBuilder<IngoingText>& type);
};

// The translation of the key in `text`.
class IngoingLocalize : public IngoingText {
  public:
    IngoingLocalize() = default;

    std::string Text() const override;
    static void describe(engine::FieldSetBuilder<IngoingLocalize>& type);
};
