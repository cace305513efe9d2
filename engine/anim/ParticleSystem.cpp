/*
 * Emits, moves and draws particles kept in a fixed buffer whose first _count slots are the live
 * ones. Enabled effects put themselves in a shared list, which ParticleModule walks once per
 * Animate call to simulate each of them. Simulate first ages and moves what is alive, then emits
 * from bursts and from the rate, and both ways of emitting end in Spawn. The buffer has to be
 * sized by Reserve before Spawn can place anything, which Awake, Play and Emit see to.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Enabled effects in the order they were enabled, which is also the order they are simulated in.
std::vector<ParticleSystem*>& Live() {
    static std::vector<ParticleSystem*> live;
    return live;
}

/// Effects in existence: the live list keeps room for all of them, so that enabling one never
/// grows it.
std::size_t& Instances() {
    static std::size_t count = 0;
    return count;
}

constexpr float kGravity = -9.81f;

/// Calls f on every effect of the object and, when asked, of its descendants; returns true as
/// soon as f does. Walks the tree in place, without collecting it.
template <class F> bool AnyInTree(const Transform& t, bool withChildren, F f) {
    for (const auto& c : t.gameObject().components())
        if (auto* ps = dynamic_cast<ParticleSystem*>(c.get()); ps != nullptr && f(*ps))
            return true;
    if (withChildren)
        for (int i = 0; i < t.childCount(); ++i)
            if (AnyInTree(*t.GetChild(i), true, f))
                return true;
    return false;
}

// Without children just this one effect is touched; with them, other effects on the same object
// are reached too. The inner callback returns false so that the walk never ends early.
template <class F> void ForSelfAndChildren(ParticleSystem& self, bool withChildren, F f) {
    if (!withChildren) {
        f(self);
        return;
    }
    AnyInTree(self.transform(), true, [&](ParticleSystem& ps) {
        f(ps);
        return false;
    });
}

} // namespace

// Equal ends skip the generator, so a constant uses up no random number.
float MinMaxFloat::Sample() const { return min == max ? min : Random::Range(min, max); }

Color MinMaxColor::Sample() const {
    if (min == max)
        return min;
    // One random value blends all the channels together, so the result lies on the straight line
    // between the two colours.
    return Color::Lerp(min, max, Random::value());
}

void ParticleSystem::Reserve() {
    // At least one slot is made, even for a maxParticles of 0 or less. Shrinking the buffer drops
    // the live particles beyond the new size, so _count is cut to match.
    const auto capacity = static_cast<std::size_t>(std::max(1, maxParticles));
    if (_particles.size() != capacity) {
        _particles.resize(capacity);
        _count = std::min(_count, capacity);
    }
    // Play sets one flag a burst; sized here, so that the first play allocates nothing.
    if (_burstDone.capacity() < bursts.size())
        _burstDone.reserve(bursts.size());
}

ParticleSystem::ParticleSystem() {
    std::vector<ParticleSystem*>& live = Live();
    // Grows by at least half to keep reallocations rare: with room for 8, the ninth effect makes
    // room for 12.
    if (live.capacity() < ++Instances())
        live.reserve(std::max(Instances(), live.capacity() + live.capacity() / 2));
}

ParticleSystem::~ParticleSystem() { --Instances(); }

void ParticleSystem::Prepare() {
    Reserve();
    LoadSprite();
}

void ParticleSystem::LoadSprite() {
    // Loads again when the path has changed, and also when a named sprite is not valid, so a
    // failed load is retried on the next call.
    if (_loadedSprite != sprite || (!sprite.empty() && !_sprite.valid())) {
        _loadedSprite = sprite;
        _sprite = sprite.empty() ? Sprite() : Sprite::Load(sprite);
    }
}

void ParticleSystem::Awake() {
    Prepare();
    if (playOnAwake)
        Play(false);
}

void ParticleSystem::OnEnable() { Live().push_back(this); }

// Only stepping ends here. The playing flag, cycle time and particles stay as they are, so the
// effect goes on from there when enabled again.
void ParticleSystem::OnDisable() { std::erase(Live(), this); }

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(*this, withChildren, [](ParticleSystem& ps) {
        ps.Reserve();
        // An effect that is already playing keeps its cycle time and burst flags, so a second Play
        // does not repeat the bursts already fired.
        if (!ps._playing) {
            ps._cycleTime = 0.0f;
            ps._rateCarry = 0.0f;
            ps._burstDone.assign(ps.bursts.size(), 0);
        }
        ps._playing = true;
        // Bursts at the very start of a cycle come out at once, where the effect stands now.
        for (std::size_t i = 0; i < ps.bursts.size(); ++i) {
            if (!ps._burstDone[i] && ps.bursts[i].time <= 0.0f) {
                ps._burstDone[i] = 1;
                ps.Spawn(ps.bursts[i].count);
            }
        }
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForSelfAndChildren(*this, withChildren, [clear](ParticleSystem& ps) {
        ps._playing = false;
        // Dropping the count is enough: slots past _count are never read as live, and Spawn
        // overwrites them.
        if (clear)
            ps._count = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(*this, withChildren, [](ParticleSystem& ps) { ps._count = 0; });
}

// Works on a stopped effect as well, since Simulate moves live particles whether or not the effect
// is playing. What does not fit in the buffer is dropped.
void ParticleSystem::Emit(int count) {
    Reserve();
    Spawn(count);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (_playing || _count > 0)
        return true;
    return withChildren && AnyInTree(transform(), true, [](ParticleSystem& ps) {
               return ps.isPlaying() || ps.particleCount() > 0;
           });
}

ParticleBurst ParticleSystem::GetBurst(int index) const {
    // An index out of range gives a default burst, which has a count of 10 rather than 0.
    if (index < 0 || index >= static_cast<int>(bursts.size()))
        return {};
    return bursts[static_cast<std::size_t>(index)];
}

void ParticleSystem::SetBurst(int index, ParticleBurst burst) {
    if (index < 0)
        return;
    if (index >= static_cast<int>(bursts.size()))
        bursts.resize(static_cast<std::size_t>(index) + 1);
    bursts[static_cast<std::size_t>(index)] = burst;
}

void ParticleSystem::Spawn(int count) {
    const Vector3 origin = transform().position();
    // A full buffer silently ends the emission; older particles are not replaced. A count of 0 or
    // less emits nothing.
    for (int n = 0; n < count && _count < _particles.size(); ++n) {
        Particle& p = _particles[_count++];
        float dirDeg = 0.0f;
        Vector3 offset;
        if (shape == ParticleShape::Circle) {
            dirDeg = Random::Range(0.0f, 360.0f);
            // The square root spreads the starts evenly over the disc: a random value of 0.25
            // gives half the radius, which encloses a quarter of the area. The angle is reused for
            // the velocity, so particles fly straight out from the centre.
            const float r = shapeRadius * std::sqrt(Random::value());
            offset = {std::cos(dirDeg * Mathf::Deg2Rad) * r, std::sin(dirDeg * Mathf::Deg2Rad) * r, 0.0f};
        } else {
            dirDeg = coneDirection + Random::Range(-coneAngle, coneAngle);
            const float across = Random::Range(-shapeRadius, shapeRadius);
            // Cone particles start on a line through the origin at right angles to the cone: a
            // direction of 90 degrees puts them on a horizontal line, shapeRadius to either side.
            const float normal = (coneDirection + 90.0f) * Mathf::Deg2Rad;
            offset = {std::cos(normal) * across, std::sin(normal) * across, 0.0f};
        }
        const float speed = startSpeed.Sample();
        p.position = origin + offset;
        p.velocity = {std::cos(dirDeg * Mathf::Deg2Rad) * speed, std::sin(dirDeg * Mathf::Deg2Rad) * speed,
                      0.0f};
        p.color = startColor.Sample();
        p.size = startSize.Sample();
        p.age = 0.0f;
        // The floor keeps the lifetime above zero, because Draw divides by it.
        p.lifetime = std::max(0.01f, startLifetime.Sample());
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f || _particles.empty())
        return;
    // Age and move; dead particles are swapped out of the live range.
    const float g = kGravity * gravityModifier * dt;
    // The last live particle fills the slot of a dead one, so i stays put and the moved particle
    // gets its own step. This changes the order of the particles, and with it the order they are
    // drawn in.
    for (std::size_t i = 0; i < _count;) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = _particles[--_count];
            continue;
        }
        p.velocity.y += g;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!_playing)
        return;
    // A burst fires when its time falls after the old cycle time and up to the new one, so a step
    // from 0.49 to 0.51 catches a burst at 0.5.
    const float before = _cycleTime;
    _cycleTime += dt;
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        // Bursts can be added during play, so the flags are grown to match before they are read.
        if (i >= _burstDone.size())
            _burstDone.resize(bursts.size(), 0);
        if (!_burstDone[i] && bursts[i].time > before && bursts[i].time <= _cycleTime) {
            _burstDone[i] = 1;
            Spawn(bursts[i].count);
        }
    }
    if (rateOverTime > 0.0f) {
        // The fraction of a particle is carried over: 50 per second with steps of 0.03 s gives
        // 1.5, so one is emitted now and two in the next step. New particles come after the
        // movement above and first move in the next call.
        _rateCarry += rateOverTime * dt;
        const int whole = static_cast<int>(_rateCarry);
        _rateCarry -= static_cast<float>(whole);
        Spawn(whole);
    }
    if (_cycleTime >= duration) {
        if (looping) {
            _cycleTime -= duration;
            std::fill(_burstDone.begin(), _burstDone.end(), 0);
        } else {
            // Only emission ends; later calls still age and move the particles that are left.
            _playing = false;
        }
    }
}

namespace {
/// A soft round dot, the look of a particle with no sprite of its own.
const Sprite& Dot() {
    // Built on first use and then shared by the effects that have no sprite path.
    static const Sprite dot = [] {
        constexpr int kSize = 32;
        std::vector<Color32> pixels(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Pixel centres are mapped to -1..1, so column 0 lands on -0.96875 and the dot is
                // symmetrical.
                const float dx = (x + 0.5f) / kSize * 2.0f - 1.0f, dy = (y + 0.5f) / kSize * 2.0f - 1.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Alpha is the square of the distance left to the rim: halfway out it is 0.25,
                // stored as 63. The corners lie beyond the rim and are clamped to 0.
                const float a = Mathf::Clamp01(1.0f - d);
                pixels[static_cast<std::size_t>(y * kSize + x)] = {255, 255, 255,
                                                                   static_cast<std::uint8_t>(a * a * 255.0f)};
            }
        return Sprite::Create(Texture::FromPixels(kSize, kSize, pixels, "particle-dot"),
                              static_cast<float>(kSize));
    }();
    return dot;
}
} // namespace

Bounds ParticleSystem::bounds() const {
    // Without particles there is no first position to start from, so the box is an empty one at
    // the object.
    if (_count == 0)
        return Bounds(transform().position(), {0.0f, 0.0f, 0.0f});
    Vector3 lo = _particles[0].position, hi = lo;
    for (std::size_t i = 0; i < _count; ++i) {
        const Vector3 p = _particles[i].position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

void ParticleSystem::Draw(RenderContext& context) {
    if (_count == 0)
        return;
    // Picks up a sprite path that was changed after the effect woke.
    LoadSprite();
    const Sprite& look = sprite.empty() ? Dot() : _sprite;
    const Vector2 native = look.worldSize();
    // The width is a divisor below, so a sprite without a size is not drawn.
    if (native.x <= 0.0f || native.y <= 0.0f)
        return;
    for (std::size_t i = 0; i < _count; ++i) {
        const Particle& p = _particles[i];
        Color c = p.color;
        if (fadeOut)
            c.a *= 1.0f - p.age / p.lifetime;
        // The particle's size is its drawn width, and one factor for both axes keeps the sprite's
        // proportions: a sprite 2 units wide and a size of 0.1 give a scale of 0.05.
        const float s = p.size / native.x;
        context.DrawSprite(look, p.position, 0.0f, {s, s}, c);
    }
}

// Stopped effects are stepped too, so that the particles they leave behind can finish their lives.
void ParticleModule::Animate() {
    auto& live = Live();
    for (std::size_t i = 0; i < live.size(); ++i) {
        ParticleSystem* ps = live[i];
        ps->Simulate(ps->useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

} // namespace engine
