#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tessarine::platform {

// The error of a failed operation, on its way into an Expected: `return Unexpected(reason);`.
template <typename E> class Unexpected {
public:
    explicit Unexpected(E error) : error_(std::move(error)) {}

    [[nodiscard]] const E& error() const& { return error_; }
    [[nodiscard]] E&& error() && { return std::move(error_); }

private:
    E error_;
};

template <typename E> Unexpected(E) -> Unexpected<E>;

// What an operation gives back: its value, or why there is none. Every operation that can
// fail returns one of these rather than a flag beside an out-parameter, so a caller cannot
// read a value that was never made or miss the reason it was not. Asking a failed result
// for its value (or a successful one for its error) is a fault of the caller and throws
// std::bad_variant_access.
template <typename T, typename E> class [[nodiscard]] Expected {
    static_assert(!std::is_reference_v<T> && !std::is_reference_v<E>);

public:
    using value_type = T;
    using error_type = E;

    Expected(const T& value) : state_(std::in_place_index<0>, value) {}
    Expected(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
    Expected(const Unexpected<G>& failure) : state_(std::in_place_index<1>, failure.error()) {}
    template <typename G>
    Expected(Unexpected<G>&& failure)
        : state_(std::in_place_index<1>, std::move(failure).error()) {}

    [[nodiscard]] bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    [[nodiscard]] T& value() & { return std::get<0>(state_); }
    [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }

    [[nodiscard]] const E& error() const& { return std::get<1>(state_); }
    [[nodiscard]] E&& error() && { return std::get<1>(std::move(state_)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or fallback when there is none.
    template <typename U> [[nodiscard]] T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> state_;
};

// An operation that makes nothing but can fail: a default-made one succeeded.
template <typename E> class [[nodiscard]] Expected<void, E> {
    static_assert(!std::is_reference_v<E>);

public:
    using value_type = void;
    using error_type = E;

    Expected() = default;
    template <typename G> Expected(const Unexpected<G>& failure) : error_(failure.error()) {}
    template <typename G> Expected(Unexpected<G>&& failure) : error_(std::move(failure).error()) {}

    [[nodiscard]] bool has_value() const { return !error_.has_value(); }
    explicit operator bool() const { return has_value(); }

    // Checks that the operation succeeded, as value() of a result with a value would.
    void value() const {
        if (error_) {
            throw std::bad_variant_access();
        }
    }

    [[nodiscard]] const E& error() const& {
        if (!error_) {
            throw std::bad_variant_access();
        }
        return *error_;
    }
    [[nodiscard]] E&& error() && {
        if (!error_) {
            throw std::bad_variant_access();
        }
        return std::move(*error_);
    }

private:
    std::optional<E> error_;
};

} // namespace tessarine::platform
