#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <string>
#include <vector>

namespace engine {

/// A float that is a constant or a random value between two constants.
struct MinMaxFloat {
    float min = 0.0f;
    float max = 0.0f;
    MinMaxFloat() = default;
    MinMaxFloat(float constant) : min(constant), max(constant) {}
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
    float Sample() const;
};

/// A colour that is a constant or a random blend between two colours.
struct MinMaxColor {
    Color min = Color::white();
    Color max = Color::white();
    MinMaxColor() = default;
    MinMaxColor(Color constant) : min(constant), max(constant) {}
    MinMaxColor(Color lo, Color hi) : min(lo), max(hi) {}
    Color Sample() const;
};

struct ParticleBurst {
    float time = 0.0f; // seconds after the start of the cycle
    int count = 10;
};

enum class ParticleShape { Circle, Cone };

/// One live particle, in world units.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color color;
    float size = 0.1f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

/// A particle effect: emits tinted sprites from a circle or a cone, by rate and by bursts, and
/// moves them under gravity until their lifetime ends. Particles live in a buffer of
/// maxParticles made when the effect wakes, so a playing effect allocates nothing.
class ParticleSystem : public Renderer {
public:
    // Settings (change them before Play; start colour and bursts may change at any time).
    float duration = 1.0f; // seconds of one emission cycle
    bool looping = false;  // start a new cycle at the end of each one
    bool playOnAwake = false;
    MinMaxFloat startLifetime{1.0f};
    MinMaxFloat startSpeed{2.0f};
    MinMaxFloat startSize{0.1f};
    MinMaxColor startColor;
    float gravityModifier = 0.0f; // times the physics gravity (0, -9.81)
    int maxParticles = 100;
    float rateOverTime = 0.0f; // particles per second
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Circle;
    float shapeRadius = 0.1f;
    float coneAngle = 25.0f;     // half-angle in degrees around the cone's direction
    float coneDirection = 90.0f; // degrees from +x, counter-clockwise
    bool useUnscaledTime = false;
    /// Fades each particle's alpha to 0 over its life.
    bool fadeOut = true;
    /// The sprite each particle is drawn with (an asset path; empty: a soft round dot).
    std::string sprite;
    int sortingOrder = 0;

    /// Starts emitting (a stopped effect starts a new cycle), with the child effects too.
    void Play(bool withChildren = true);
    /// Stops emitting; live particles play out unless clear is set.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    /// Emits count particles at once.
    void Emit(int count);

    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _playing; }
    /// Particles left or still emitting (with the child effects).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(_count); }
    /// Particles the buffer has room for (0 until the effect wakes or is prepared).
    std::size_t bufferSize() const { return _particles.size(); }
    const Particle* particles() const { return _particles.data(); }

    ParticleBurst GetBurst(int index) const;
    void SetBurst(int index, ParticleBurst burst);

    /// Advances by dt seconds (the particle module calls it every frame).
    void Simulate(float dt);

    /// Makes now what the effect otherwise makes when it wakes or first draws: the particle
    /// buffer for maxParticles, the burst flags and the sprite. For an effect whose object is
    /// inactive until mid-run (a power-up's sparks), so that its first activation allocates
    /// nothing. Call it again after changing maxParticles, bursts or sprite.
    void Prepare();

    ParticleSystem();
    ~ParticleSystem() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    Bounds bounds() const override;
    void Draw(RenderContext& context) override;

private:
    void Spawn(int count);
    void Reserve();
    void LoadSprite();

    std::vector<Particle> _particles;
    std::size_t _count = 0;
    bool _playing = false;
    float _cycleTime = 0.0f;
    float _rateCarry = 0.0f;
    std::vector<char> _burstDone;
    Sprite _sprite; // loaded on first draw
    std::string _loadedSprite;
};

/// Simulates every enabled particle effect after LateUpdate.
class ParticleModule final : public EngineModule {
public:
    const char* moduleName() const override { return "particles"; }
    void Animate() override;
};

} // namespace engine
