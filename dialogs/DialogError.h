#pragma once

#include <exception>

namespace tessarine::dialogs {

// The error numbers the dialog class raises.
inline constexpr int InvalidArgumentError = 5;
inline constexpr int OverflowError = 6;
inline constexpr int OutOfRangeError = 9;
inline constexpr int FileNotFoundError = 53;

// An error raised by the dialog class: a cancelled dialog (when the caller asked for
// that with CancelError), or an argument the class cannot pass on. It carries only the
// error's number; what() gives the runtime's standard wording for it.
class DialogError : public std::exception {
public:
    explicit DialogError(int number) : number_(number) {}

    int Number() const { return number_; }

    const char* what() const noexcept override {
        switch (number_) {
        case InvalidArgumentError:
            return "Invalid procedure call or argument";
        case OverflowError:
            return "Overflow";
        case OutOfRangeError:
            return "Subscript out of range";
        case FileNotFoundError:
            return "File not found";
        default:
            return "Application-defined or object-defined error";
        }
    }

private:
    int number_;
};

} // namespace tessarine::dialogs
