#pragma once
#include <stdexcept>
#include <string>

// Base of the program's own exception classes: a message text, nothing more.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string Message() const { return what(); }
};
