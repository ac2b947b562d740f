#pragma once
// Exceptions of the framework layer. Every failure that reaches the standard exception box
// is an Exception (or a kind of one) carrying the text the user reads.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A file could not be created: "Cannot create file <full name>".
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A file could not be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Writing to a file failed: "Stream write error".
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

// A file is not an image we can read, or its data does not fit its header.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
