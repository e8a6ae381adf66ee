#pragma once
// The game's vector types are GLM's; these aliases keep signatures short.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace plk {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // w, x, y, z
using Mat4 = glm::mat4;

// Colour with straight (not premultiplied) alpha, components 0..1.
using Color = glm::vec4;

inline Quat identityRotation() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }
// Rotation about z by `degrees`, the only rotation 2D bodies have.
inline Quat rotationZ(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)); }
}  // namespace plk
