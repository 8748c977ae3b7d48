#pragma once

// Whether a character stands on the ground, for those that only need to know that (footsteps);
// the player's ground checker and a bot's locomotion driver implement it.
class IGrounded {
  public:
    virtual bool IsGrounded() const = 0;

  protected:
    ~IGrounded() = default;
};
