#pragma once

#include "platform/foundation/Animation.hpp"

#include <array>
#include <cstddef>
#include <memory>

namespace tidemark {

// The motion of N numbers under one animation at a time: springs by their closed form, timed
// curves along their Bézier. Time is the frame clock's, in seconds. It knows nothing of
// hooks or clocks; Animated<T> wraps it.
template <std::size_t N> class AnimatorCore {
public:
    using Vector = std::array<double, N>;

    struct Frame {
        bool wrote = false; // the value moved in this frame
        bool reachedTarget = false; // and came to rest exactly on the last target
    };

    explicit AnimatorCore(const Vector& value);
    ~AnimatorCore();
    AnimatorCore(const AnimatorCore&) = delete;
    AnimatorCore& operator=(const AnimatorCore&) = delete;

    const Vector& value() const { return m_value; }
    const Vector& velocity() const { return m_velocity; }
    // Where the latest change goes, whether its motion has begun or is still delayed.
    const Vector& target() const { return m_target; }
    bool isMoving() const { return m_motion != Motion::none || m_pending; }

    // Heads for `target` with `animation` from time `now`, keeping the present value and
    // velocity. A delayed animation leaves the present motion running until its start.
    void animate(const Vector& target, const Animation& animation, double now);
    // Rests at `value` at once.
    void jump(const Vector& value);
    // Advances to `now`.
    Frame advance(double now);

    // A spring comes to rest (and takes its target exactly) once every component's distance
    // from the target and its speed are below this.
    double settleEpsilon = 1e-3;

private:
    enum class Motion { none, spring, timed };
    struct Pending;
    struct Curve;

    void moveTo(double time, Frame& frame);
    void begin(const Vector& target, const Animation& animation, double time);
    double responseAt(double time) const;

    Vector m_value {};
    Vector m_velocity {};
    Vector m_target {};
    // The motion under way: its goal, and when the state above was last brought up to date.
    Motion m_motion = Motion::none;
    Vector m_goal {};
    double m_time = 0;
    // Spring.
    double m_response = 0;
    double m_damping = 0;
    double m_blendFrom = 0;
    double m_blendStart = 0;
    double m_blendDuration = 0;
    // Timed curve.
    Vector m_from {};
    double m_start = 0;
    double m_duration = 0;
    std::unique_ptr<Curve> m_curve;
    std::unique_ptr<Pending> m_pending;
};

extern template class AnimatorCore<1>;
extern template class AnimatorCore<2>;
extern template class AnimatorCore<4>;

} // namespace tidemark
