// Points, rectangles and sizes in boxels of the host's desktop (x right, y up), and the conversions
// layout needs between float text metrics and unsigned sizes.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace kolv {

template <class T> struct SizeGeneric {
    T width{};
    T height{};

    static constexpr SizeGeneric zero() { return {}; }
    friend constexpr bool operator==(const SizeGeneric&, const SizeGeneric&) = default;
};

// A point in boxels, as widgets receive the mouse.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

template <class T> struct RectGeneric {
    T left{};
    T top{};
    T right{};
    T bottom{};

    static constexpr RectGeneric zero() { return {}; }

    // Only meaningful for right >= left and top >= bottom; layout never makes anything else.
    constexpr std::uint32_t width() const { return static_cast<std::uint32_t>(right - left); }
    constexpr SizeGeneric<std::uint32_t> size() const {
        return {width(), static_cast<std::uint32_t>(top - bottom)};
    }

    // Strict on all four sides: a point on the border is outside, so neighbours never both hit.
    constexpr bool contains(T x, T y) const {
        return left < x && x < right && bottom < y && y < top;
    }

    template <class U> constexpr RectGeneric<U> cast() const {
        return {static_cast<U>(left), static_cast<U>(top), static_cast<U>(right),
                static_cast<U>(bottom)};
    }

    friend constexpr bool operator==(const RectGeneric&, const RectGeneric&) = default;
};

using Rect = RectGeneric<std::int32_t>;
using RectF = RectGeneric<float>;
using Size = SizeGeneric<std::uint32_t>;

// "(left, top, right, bottom)", for diagnostics and test messages.
template <class T> std::ostream& operator<<(std::ostream& os, const RectGeneric<T>& r) {
    return os << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}
template <class T> std::ostream& operator<<(std::ostream& os, const SizeGeneric<T>& s) {
    return os << s.width << " x " << s.height;
}

// Float to u32 truncating toward zero; NaN and negatives give 0, large values saturate.
inline std::uint32_t u32_from_f32(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// Float to i32 truncating toward zero; NaN gives 0, values beyond the range saturate.
inline std::int32_t i32_from_f32(float value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Coordinates computed in 64 bits saturate to the i32 range instead of wrapping.
inline std::int32_t saturate_i32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Sums of sizes saturate instead of wrapping, so an absurd child cannot shrink its parent.
inline std::uint32_t saturate_u32(std::uint64_t value) {
    return value > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(value);
}

} // namespace kolv
